import QtQuick
import MorviUI

// The "AD" mark of an ad, set beside the ad's texts rather than over its picture. The card's is
// larger than the list row's (`compact`).
Rectangle {
    id: root
    property bool compact: false

    readonly property real _padX: compact ? 4 : 6
    readonly property real _padY: compact ? 2 : 3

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
