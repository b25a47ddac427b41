import QtQuick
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
            Rectangle {
                id: spoke
                required property int index
                x: (wheel.width - width) / 2 // qmllint disable unqualified
                y: 0
                width: Math.max(2, wheel.width * 0.1) // qmllint disable unqualified
                height: wheel.height * 0.28 // qmllint disable unqualified
                radius: width / 2
                color: root.color // qmllint disable unqualified
                opacity: 1 - spoke.index * 0.1
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: wheel.height / 2 // qmllint disable unqualified
                    angle: spoke.index * -45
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
