import QtQuick
import MorviUI
import QtQuick.Shapes

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The shimmer modifier: wrap content in it and a faint light band sweeps across, cut to the
// content's rounded rectangle of `radius` (every shimmer stands in for a rounded block). The band
// starts centred over the content and slides right by one window width every 1.5 s, jumping back
// each time, for as long as it is shown.
// The band is a filled path, not an opacity mask over the content: a mask draws both into layers
// of their own, two offscreen textures for every placeholder on a screen, made and dropped each
// time a picture is waited for.
Item {
    id: root
    default property alias content: contentHolder.data
    // Corner radius of the content's shape; the band is cut to it.
    property real radius: 0
    // How far the band has moved, in pixels (0 when first shown).
    property real phase
    readonly property bool animating: sweep.running

    implicitWidth: contentHolder.childrenRect.width
    implicitHeight: contentHolder.childrenRect.height

    readonly property color _clear: Qt.rgba(1, 1, 1, 0)
    readonly property color _light: Qt.rgba(1, 1, 1, 0.2)

    Item {
        id: contentHolder
        anchors.fill: parent
    }

    Loader {
        anchors.fill: parent
        active: root.width > 0 && root.height > 0
        sourceComponent: Shape {
            id: shape
            readonly property real r: Math.max(0, Math.min(root.radius, root.width / 2, root.height / 2)) // qmllint disable unqualified
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: root.phase // qmllint disable unqualified
                    y1: 0
                    x2: root.phase + root.width // qmllint disable unqualified
                    y2: 0
                    GradientStop { position: 0.0; color: root._clear } // qmllint disable unqualified
                    GradientStop { position: 0.5; color: root._light } // qmllint disable unqualified
                    GradientStop { position: 1.0; color: root._clear } // qmllint disable unqualified
                }
                startX: shape.r
                startY: 0
                PathLine { x: root.width - shape.r; y: 0 } // qmllint disable unqualified
                PathArc { x: root.width; y: shape.r; radiusX: shape.r; radiusY: shape.r } // qmllint disable unqualified
                PathLine { x: root.width; y: root.height - shape.r } // qmllint disable unqualified
                PathArc { x: root.width - shape.r; y: root.height; radiusX: shape.r; radiusY: shape.r } // qmllint disable unqualified
                PathLine { x: shape.r; y: root.height } // qmllint disable unqualified
                PathArc { x: 0; y: root.height - shape.r; radiusX: shape.r; radiusY: shape.r } // qmllint disable unqualified
                PathLine { x: 0; y: shape.r }
                PathArc { x: shape.r; y: 0; radiusX: shape.r; radiusY: shape.r }
            }
        }
    }

    NumberAnimation on phase {
        id: sweep
        from: 0
        // The app's window stands in for the phone's screen.
        to: root.Window.width > 0 ? root.Window.width : Screen.width
        duration: 1500
        loops: Animation.Infinite
        running: root.visible && root.width > 0 && root.height > 0
    }
}
