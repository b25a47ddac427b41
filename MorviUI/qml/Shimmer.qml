import QtQuick
import MorviUI
import QtQuick.Shapes
import QtQuick.Window
import Qt5Compat.GraphicalEffects as GE

// The shimmer modifier: wrap content in it and a faint light band sweeps across, masked by the
// content so it shows only where the content draws. The band starts centred over the content and
// slides right by one window width every 1.5 s, jumping back each time, for as long as it is shown.
// The software renderer has no shader effects; there the band is cut to the content's rounded
// rectangle of `radius` instead of the content's own pixels.
Item {
    id: root
    default property alias content: contentHolder.data
    // Corner radius of the content's shape, for backends that cannot mask by the content itself.
    property real radius: 0
    // How far the band has moved, in pixels (0 when first shown).
    property real phase: 0
    readonly property bool animating: sweep.running
    readonly property bool masksByContent: GraphicsInfo.api !== GraphicsInfo.Software
                                           && GraphicsInfo.api !== GraphicsInfo.Unknown

    implicitWidth: contentHolder.childrenRect.width
    implicitHeight: contentHolder.childrenRect.height

    readonly property color _clear: Qt.rgba(1, 1, 1, 0)
    readonly property color _light: Qt.rgba(1, 1, 1, 0.2)

    Item {
        id: contentHolder
        anchors.fill: parent
    }

    Item {
        id: band
        anchors.fill: parent
        visible: false
        Rectangle {
            x: root.phase
            width: root.width
            height: root.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: root._clear }
                GradientStop { position: 0.5; color: root._light }
                GradientStop { position: 1.0; color: root._clear }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.masksByContent && root.width > 0 && root.height > 0
        sourceComponent: GE.OpacityMask {
            source: band
            maskSource: contentHolder
        }
    }

    Loader {
        anchors.fill: parent
        active: !root.masksByContent && root.width > 0 && root.height > 0
        sourceComponent: Shape {
            readonly property real r: Math.max(0, Math.min(root.radius, root.width / 2, root.height / 2))
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: root.phase
                    y1: 0
                    x2: root.phase + root.width
                    y2: 0
                    GradientStop { position: 0.0; color: root._clear }
                    GradientStop { position: 0.5; color: root._light }
                    GradientStop { position: 1.0; color: root._clear }
                }
                startX: r
                startY: 0
                PathLine { x: root.width - r; y: 0 }
                PathArc { x: root.width; y: r; radiusX: r; radiusY: r }
                PathLine { x: root.width; y: root.height - r }
                PathArc { x: root.width - r; y: root.height; radiusX: r; radiusY: r }
                PathLine { x: r; y: root.height }
                PathArc { x: 0; y: root.height - r; radiusX: r; radiusY: r }
                PathLine { x: 0; y: r }
                PathArc { x: r; y: 0; radiusX: r; radiusY: r }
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
