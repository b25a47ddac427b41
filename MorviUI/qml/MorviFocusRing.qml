import QtQuick
import MorviUI

// The kit's focus ring for an item that takes the keyboard without drawing a control of its own
// (a comic's fact, the account's name on the profile, read by Tab): the accent ring the kit's
// buttons show while they have the keyboard, just outside the item. Put it inside that item:
//     Text { activeFocusOnTab: true; MorviFocusRing {} }
// A card with rounder corners sets its own `radius` and `anchors.margins`.
Rectangle {
    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -4
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: MorviColors.accent
    visible: parent !== null && parent.activeFocus
}
