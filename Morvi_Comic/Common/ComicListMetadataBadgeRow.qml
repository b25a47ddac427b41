import QtQuick
import MorviUI
import MorviComic.Common

// A comic's chips in one line that scrolls sideways when it is wider than the row; while more of
// it lies beyond the trailing edge, that edge fades out, so a chip cut there reads as "scroll for
// more" rather than as a clipped word. With no chips the row shows nothing and takes no space.
// It sits inside a tappable row: a row that fits takes no presses at all, so they reach the row;
// one that scrolls says `tapped` for a press that did not scroll, and the row treats it as its own.
Flickable {
    id: root

    signal tapped()

    // comicListMetadataBadgeItem values, e.g. Localized.badgeItems(comic.categories, comic.tags).
    property var items: []
    // What the row is drawn on: the fade runs into it.
    property color fadeColor: MorviColors.background
    readonly property bool moreBeyondEnd: root.contentWidth - root.contentX - root.width > 0.5

    visible: root.items.length > 0
    implicitWidth: chips.implicitWidth
    implicitHeight: visible ? chips.implicitHeight : 0
    contentWidth: chips.implicitWidth
    contentHeight: chips.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    interactive: root.contentWidth > root.width + 0.5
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

    SidewaysWheelArea { flickable: root }

    TapHandler {
        enabled: root.interactive
        onTapped: root.tapped()
    }

    // Rides along with the scrolled content so it stays over the row's trailing edge.
    Rectangle {
        objectName: "chipRowFade"
        visible: root.moreBeyondEnd
        x: root.contentX + root.width - width
        width: Math.min(32, root.width / 4)
        height: chips.implicitHeight
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(root.fadeColor.r, root.fadeColor.g, root.fadeColor.b, 0) }
            GradientStop { position: 1; color: root.fadeColor }
        }
    }
}
