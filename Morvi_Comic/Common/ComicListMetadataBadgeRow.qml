import QtQuick
import MorviUI
import MorviComic.Common

// A comic's chips in one line that scrolls sideways when it is wider than the row; while more of
// it lies beyond the trailing edge, that edge fades out, so a chip cut there reads as "scroll for
// more" rather than as a clipped word. With no chips the row shows nothing and takes no space.
Flickable {
    id: root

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

    // A sideways wheel (a touchpad's, or a mouse wheel with Shift held) moves the row by what it
    // says, up to the very end. Qt 6.4's Flickable turns a wheel into a flick that comes to rest a
    // few points short of the end, leaving the fade over the last chip, and ignores Shift. An
    // upright wheel is left to the page the row sits in.
    MouseArea {
        objectName: "chipRowWheel"
        width: root.contentWidth
        height: root.contentHeight
        acceptedButtons: Qt.NoButton
        onWheel: function(wheel) {
            const sideways = (wheel.modifiers & Qt.ShiftModifier) !== 0
            const pixels = sideways ? wheel.pixelDelta.y : wheel.pixelDelta.x
            const degrees = sideways ? wheel.angleDelta.y : wheel.angleDelta.x
            // One notch of a mouse wheel (120) moves as far as it scrolls a Flickable upright.
            const step = pixels !== 0 ? pixels : degrees / 120 * Qt.styleHints.wheelScrollLines * 24
            const end = Math.max(0, root.contentWidth - root.width)
            if (step === 0 || end === 0) {
                wheel.accepted = false
                return
            }
            root.contentX = Math.max(0, Math.min(end, root.contentX - step))
            wheel.accepted = true
        }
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
