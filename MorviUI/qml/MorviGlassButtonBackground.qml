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

    radius: 12
    color: active ? tint : MorviColors.disabledFill
    opacity: active && pressed ? 0.75 : 1

    Behavior on opacity {
        NumberAnimation { duration: 120 }
    }
}
