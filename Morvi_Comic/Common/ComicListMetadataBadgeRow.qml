import QtQuick
import MorviComic.Common

// A comic's chips in one line that scrolls sideways when it is wider than the row. With no chips
// the row shows nothing and takes no space.
Flickable {
    id: root

    // comicListMetadataBadgeItem values, e.g. Localized.badgeItems(comic.categories, comic.tags).
    property var items: []

    visible: root.items.length > 0
    implicitWidth: chips.implicitWidth
    implicitHeight: visible ? chips.implicitHeight : 0
    contentWidth: chips.implicitWidth
    contentHeight: chips.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Accessible.role: Accessible.List
    Accessible.name: qsTr("Categories and tags")

    Row {
        id: chips
        spacing: 4

        Repeater {
            model: root.items
            delegate: ComicListMetadataBadge {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                item: modelData
            }
        }
    }
}
