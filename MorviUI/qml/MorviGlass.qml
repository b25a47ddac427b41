import QtQuick
import MorviUI

// Glass for a surface (morviGlass): the ultra-thin material as a translucent veil of the
// background that fills whatever it is placed under, edge to edge.
Rectangle {
    color: MorviColors.glassFill
}
