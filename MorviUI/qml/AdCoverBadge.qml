import QtQuick
import MorviUI

// The "AD" mark of an ad, set beside the ad's texts rather than over its picture. The card's is
// larger than the list row's (`compact`). It lies on the page's own ground, so its box is drawn to
// show on that ground: the translucent black of a light page, a mid grey on a dark one (black on
// black showed the bare letters). The reader's pages are black in either theme, so it says so.
Rectangle {
    id: root
    property bool compact: false
    /// The ground the badge lies on is dark (by default, the theme's page).
    property bool darkGround: MorviColors.dark

    readonly property real _padX: compact ? 4 : 6
    readonly property real _padY: compact ? 2 : 3

    width: label.implicitWidth + 2 * _padX
    height: label.implicitHeight + 2 * _padY
    radius: compact ? 3 : 4
    color: root.darkGround ? Qt.rgba(110 / 255, 110 / 255, 115 / 255, 1) : Qt.rgba(0, 0, 0, 0.6)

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
