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
    // The corner radius of the picture under it: the shade's foot is rounded to match, so the
    // picture needs no clipping layer of its own.
    property real radius: 0

    readonly property real shadeOpacity: MorviColors.scrimOpacity(root.textColor, root.scrimColor)
    readonly property real _solidTop: Math.max(0, root.textTop - 8)
    // Where the rounded foot begins: its corners are cut from a taller rounded rectangle by a
    // scissor clip, which costs no offscreen texture.
    readonly property real _capTop: Math.max(root._solidTop, root.height - Math.max(0, root.radius))

    // The shade's opacity at y, below where it is full: held, or rising to opaque at the foot.
    function _opacityAt(y) {
        const span = root.height - root._solidTop
        if (!root.opaqueFoot || span <= 0)
            return root.shadeOpacity
        return root.shadeOpacity + (1 - root.shadeOpacity) * Math.max(0, y - root._solidTop) / span
    }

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
        height: Math.max(0, root._capTop - y)
        gradient: Gradient {
            GradientStop { position: 0.0; color: root._shade(root._opacityAt(root._solidTop)) }
            GradientStop { position: 1.0; color: root._shade(root._opacityAt(root._capTop)) }
        }
    }
    Item {
        objectName: "scrimFoot"
        width: root.width
        y: root._capTop
        height: Math.max(0, root.height - y)
        visible: height > 0
        clip: true
        Rectangle {
            y: -root.radius
            width: parent.width
            height: parent.height + root.radius
            radius: root.radius
            gradient: Gradient {
                GradientStop { position: 0.0; color: root._shade(root._opacityAt(root._capTop - root.radius)) }
                GradientStop { position: 1.0; color: root._shade(root._opacityAt(root.height)) }
            }
        }
    }
}
