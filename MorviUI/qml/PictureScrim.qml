import QtQuick
import MorviUI

// The shade between a picture and the text laid over it: clear above the text, then fading in to
// an opacity that keeps the text readable over any picture (MorviColors.scrimOpacity), held to the
// bottom. Lay it over the picture's whole area and tell it where the text begins.
Item {
    id: root

    // The colour of the text over it (its alpha included) and of the shade.
    property color textColor: "white"
    property color scrimColor: "black"
    // Where the text's top is, in this item's coordinates; the shade is full from a little above it.
    property real textTop: height
    // How far above the text it fades in.
    property real fade: 40
    // True: it reaches the shade's full colour at the foot (a header melting into the page below).
    property bool opaqueFoot: false

    readonly property real shadeOpacity: MorviColors.scrimOpacity(root.textColor, root.scrimColor)
    readonly property real _solidTop: Math.max(0, root.textTop - 8)

    function _shade(opacity) {
        return Qt.rgba(root.scrimColor.r, root.scrimColor.g, root.scrimColor.b, opacity)
    }

    Rectangle {
        objectName: "scrimFade"
        width: root.width
        y: Math.max(0, root._solidTop - root.fade)
        height: root._solidTop - y
        gradient: Gradient {
            GradientStop { position: 0.0; color: root._shade(0) }
            GradientStop { position: 1.0; color: root._shade(root.shadeOpacity) }
        }
    }
    Rectangle {
        objectName: "scrimSolid"
        width: root.width
        y: root._solidTop
        height: Math.max(0, root.height - y)
        gradient: Gradient {
            GradientStop { position: 0.0; color: root._shade(root.shadeOpacity) }
            GradientStop { position: 1.0; color: root._shade(root.opaqueFoot ? 1 : root.shadeOpacity) }
        }
    }
}
