import QtQuick
import MorviUI

// The glass button's surface (morviGlassButton): the prominent filled style, tint-filled while
// enabled, the system's grey fill when disabled, and dimmed while pressed.
Rectangle {
    id: root
    property color tint: MorviColors.primary
    property bool pressed: false
    // The enabled state of the button it belongs to (false inside a disabled container).
    property bool active: enabled
    // Keyboard focus shows as a ring in the label colour.
    property bool focused: false

    radius: 12
    color: active ? tint : MorviColors.disabledFill
    opacity: active && pressed ? 0.75 : 1
    border.width: focused ? 2 : 0
    border.color: MorviColors.label

    Behavior on opacity {
        NumberAnimation { duration: 120 }
    }
}
