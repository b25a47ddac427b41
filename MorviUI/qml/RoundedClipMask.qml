import QtQuick
import MorviUI
import Qt5Compat.GraphicalEffects as GE

// RoundedClip's layer effect, in a file of its own so that the graphical effects module is loaded
// only where a clip masks. The layer places the effect beside the content it masks, in the clip,
// whose shape it takes.
GE.OpacityMask {
    maskSource: (parent as RoundedClip)?.maskShape ?? null
}
