import QtQuick
import MorviUI

// The kit's answer to the pointer over a clickable card, row or chip, as a desktop's lists and
// cards give it: a faint wash of the label colour while the pointer is over it, a stronger one while
// it is pressed, and the pointing hand where it opens a link. Laid last over what it answers for
// (filling it, with that thing's corner radius); it takes no press, click or wheel of its own, so the
// owner's tap handler or button keeps them. The label colour makes the same wash read in both
// themes: a darkening on light ground, a lightening on dark.
Rectangle {
    id: root

    /// The owner is pressed (its tap handler's or button's own state).
    property bool pressed: false
    /// The owner opens a link (a site, an advertisement): the pointer becomes the pointing hand.
    property bool link: false
    /// Whether the owner takes clicks at all: a card that is not a button answers nothing.
    property bool active: true
    readonly property bool hovered: hover.hovered

    anchors.fill: parent
    color: MorviColors.label
    opacity: !root.active ? 0 : root.pressed ? 0.12 : hover.hovered ? 0.06 : 0
    Accessible.ignored: true

    HoverHandler {
        id: hover
        enabled: root.active
        cursorShape: root.link ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
