import QtQuick
import MorviUI

// The top bar of a page whose header picture scrolls away under it. Over the picture its buttons
// float on their own glass with nothing behind them; once the picture has gone (`collapsed`) the
// bar lays an opaque ground under them, with a hairline at its foot and the page's title between
// them, so the text scrolling underneath never shows through the buttons.
Item {
    id: root

    /// The header picture has scrolled away: the bar is drawn opaque, with the title.
    property bool collapsed: false
    property string title: ""
    /// The room the page's buttons take at each end, from the bar's edge: the title stays
    /// between them. The page places its buttons on the bar itself (anchored to its ends).
    property real leadingWidth: 52
    property real trailingWidth: 52
    readonly property Item titleItem: titleText

    implicitWidth: 320
    implicitHeight: 52
    height: implicitHeight

    Rectangle {
        id: ground
        objectName: "collapsedBarGround"
        anchors.fill: parent
        color: MorviColors.background
        opacity: root.collapsed ? 1 : 0
        visible: ground.opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: MorviColors.separator
        }
    }


    Text {
        id: titleText
        objectName: "collapsedBarTitle"
        anchors.centerIn: parent
        // Centred on the bar whatever sits at either end, never under those ends.
        width: Math.max(0, parent.width - 2 * (Math.max(root.leadingWidth, root.trailingWidth) + 8))
        horizontalAlignment: Text.AlignHCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: MorviTypography.headline
        color: MorviColors.label
        opacity: ground.opacity
        visible: ground.visible
        // The page's own title is its heading; this is the same text again.
        Accessible.ignored: true
    }

}
