import QtQuick
import MorviUI

// Glass behind content with rounded corners (morviGlassBackground(cornerRadius:)): the ultra-thin
// material as a translucent rounded surface with a hairline edge.
Rectangle {
    property real cornerRadius: 16
    radius: cornerRadius
    color: MorviColors.glassFill
    border.width: 0.5
    border.color: MorviColors.glassBorder
}
