import QtQuick
import MorviUI

// The "AD" mark inside the top-trailing corner of an ad's media. The card's is larger than the
// list row's (`compact`). Anchor it to the media's top and right; it keeps its own margin.
Rectangle {
    id: root
    property bool compact: false

    readonly property real _inset: compact ? 4 : 6
    readonly property real _padX: compact ? 4 : 6
    readonly property real _padY: compact ? 2 : 3

    anchors.topMargin: _inset
    anchors.rightMargin: _inset
    width: label.implicitWidth + 2 * _padX
    height: label.implicitHeight + 2 * _padY
    radius: compact ? 3 : 4
    color: Qt.rgba(0, 0, 0, 0.6)

    Text {
        id: label
        objectName: "adBadgeText"
        anchors.centerIn: parent
        text: qsTr("AD")
        textFormat: Text.PlainText
        font: MorviTypography.system(root.compact ? 8 : 9, Font.Bold)
        color: "white"
    }
}
