import QtQuick
import MorviUI

// Glass behind content with rounded corners (morviGlassBackground(cornerRadius:)): the ultra-thin
// material as a translucent rounded surface. What it lies behind is nearly always a control (a
// reaction capsule, a chip, a round button), whose only boundary is this edge: it keeps 3:1
// against the ground in both themes, where the material's own hairline was 1.1:1. A surface that
// is not a control sets the hairline (MorviColors.glassBorder) itself.
Rectangle {
    property real cornerRadius: 16
    radius: cornerRadius
    color: MorviColors.glassFill
    border.width: 1
    border.color: MorviColors.fieldStroke
}
