import QtQuick
import MorviUI
import MorviComic.Common

// One chip: a category in the brand colour, a tag in the accent colour, on a faint capsule of the
// same colour. The name is shown as it came, on one line.
Rectangle {
    id: root

    property comicListMetadataBadgeItem item
    // The kit's inks for words: the brand purple (lifted in dark mode) and the accent.
    readonly property color tint: root.item.isCategory ? MorviColors.primaryText : MorviColors.accent

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)

    Accessible.role: Accessible.StaticText
    Accessible.name: root.item.title

    Text {
        id: label
        anchors.centerIn: parent
        text: root.item.title
        textFormat: Text.PlainText
        font: MorviTypography.caption2
        color: root.tint
        maximumLineCount: 1
        wrapMode: Text.NoWrap
    }
}
