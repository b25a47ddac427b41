import QtQuick
import MorviUI
import MorviComic

// The top bar of a destination's root page that draws no header of its own: the kit's header,
// measured as every other destination's.
MorviDestinationHeader {
}
