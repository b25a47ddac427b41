import QtQuick
import MorviUI

// The glass button's surface (morviGlassButton): the prominent filled style, tint-filled while
// enabled, the system's grey fill when disabled, a little lighter under the pointer and dimmed
// further while pressed.
Rectangle {
    id: root
    property color tint: MorviColors.primary
    property bool pressed: false
    property bool hovered: false
    // The enabled state of the button it belongs to (false inside a disabled container).
    property bool active: enabled
    // Keyboard focus shows as a ring in the label colour.
    property bool focused: false

    radius: 12
    color: active ? tint : MorviColors.disabledFill
    // At once, as a desktop's buttons answer the pointer.
    opacity: !active ? 1 : pressed ? 0.75 : hovered ? 0.88 : 1
    border.width: focused ? 2 : 0
    border.color: MorviColors.label
}
