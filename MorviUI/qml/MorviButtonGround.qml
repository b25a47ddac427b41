import QtQuick
import QtQuick.Templates as T
import MorviUI

// The ground of a button that draws only its content (a title with a chevron, an avatar and a name,
// a tab, a reaction's count): clear at rest, the kit's wash while the pointer is over it and a
// stronger one while it is pressed, and the accent ring while it has the keyboard's focus. A button
// drawn by its content alone otherwise answers neither the pointer nor a press.
Rectangle {
    id: root

    /// The button this is the ground of.
    required property T.AbstractButton owner

    radius: 8
    color: "transparent"
    border.width: root.owner.visualFocus ? 2 : 0
    border.color: MorviColors.accent

    MorviHoverTint {
        radius: root.radius
        pressed: root.owner.down
        active: root.owner.enabled
    }
}
