import QtQuick
import MorviUI

// The ground of a row on the kit's pop-up surface (a menu entry, an entry of a drop-down list):
// filled while the row is highlighted or pressed, in a fill that reads on the surface in both
// themes, and clear otherwise.
Rectangle {
    id: ground

    /// The row is highlighted (by the keys or a moving pointer) or pressed.
    property bool lit: false

    implicitHeight: 44
    radius: 9
    color: ground.lit ? (MorviColors.dark ? Qt.rgba(1, 1, 1, 0.12) : MorviColors.systemGray5) : "transparent"
}
