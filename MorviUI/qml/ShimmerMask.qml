import QtQuick
import Qt5Compat.GraphicalEffects as GE

// Shimmer's opacity mask, in a file of its own so that the graphical effects module is loaded only
// where a shimmer masks by its content.
GE.OpacityMask {}
