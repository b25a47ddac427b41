import QtQuick
import QtQuick.Shapes
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The platform's indeterminate activity indicator: eight rounded spokes fading around a circle.
Item {
    id: root
    property color color: MorviColors.secondaryLabel
    property bool running: visible
    property real size: 20

    implicitWidth: size
    implicitHeight: size

    Item {
        id: wheel
        anchors.centerIn: parent
        width: root.size
        height: root.size

        Repeater {
            model: 8
            // A spoke is a stroked line with round caps, not a rounded Rectangle: Qt's software
            // renderer draws a rounded Rectangle from corner pieces of a small picture, which at a
            // fractional pixel ratio lie partly outside it (a 1 px radius at 1.5 makes a 3 px
            // picture cut in 2 px pieces); turned half a turn, as one spoke always is, the piece
            // is drawn mirrored from outside the picture and reads memory that is not there.
            Shape {
                id: spoke
                required property int index
                readonly property real thickness: Math.max(2, wheel.width * 0.1) // qmllint disable unqualified
                x: (wheel.width - width) / 2 // qmllint disable unqualified
                y: 0
                width: spoke.thickness
                height: wheel.height * 0.28 // qmllint disable unqualified
                opacity: 1 - spoke.index * 0.1
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: wheel.height / 2 // qmllint disable unqualified
                    angle: spoke.index * -45
                }
                ShapePath {
                    strokeColor: root.color // qmllint disable unqualified
                    strokeWidth: spoke.thickness
                    capStyle: ShapePath.RoundCap
                    fillColor: "transparent"
                    startX: spoke.width / 2
                    startY: spoke.thickness / 2
                    PathLine { x: spoke.width / 2; y: Math.max(spoke.thickness / 2, spoke.height - spoke.thickness / 2) }
                }
            }
        }

        // Steps of one spoke, as the platform's indicator ticks rather than spins.
        property int step
        rotation: step * 45
        NumberAnimation on step {
            from: 0
            to: 8
            duration: 800
            loops: Animation.Infinite
            running: root.running
        }
    }
}
