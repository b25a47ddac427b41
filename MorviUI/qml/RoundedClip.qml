import QtQuick
import MorviUI
import Qt5Compat.GraphicalEffects as GE

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// Clips its content to a rounded rectangle (or a circle), cutting the pixels outside the shape
// rather than merely bounding them. Uses an opacity mask on hardware-accelerated backends; the
// software renderer has no shader effects, so there the content is bounded by its rectangle.
Item {
    id: root
    property real radius: 0
    property bool circular: false
    default property alias content: holder.data
    readonly property real effectiveRadius: circular ? Math.min(width, height) / 2
                                                     : Math.max(0, Math.min(radius, width / 2, height / 2))
    readonly property bool masks: GraphicsInfo.api !== GraphicsInfo.Software
                                  && GraphicsInfo.api !== GraphicsInfo.Unknown

    Item {
        id: holder
        anchors.fill: parent
        clip: !root.masks
        layer.enabled: root.masks && root.width > 0 && root.height > 0
        layer.smooth: true
        layer.effect: GE.OpacityMask {
            maskSource: shape // qmllint disable unqualified
        }
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: root.effectiveRadius
        antialiasing: true
        visible: false
    }
}
