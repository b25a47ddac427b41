import QtQuick
import MorviUI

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
                required property int index
                x: (wheel.width - width) / 2
                y: 0
                width: Math.max(2, wheel.width * 0.1)
                height: wheel.height * 0.28
                radius: width / 2
                color: root.color
                opacity: 1 - index * 0.1
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: wheel.height / 2
                    angle: index * -45
                }
            }
        }

        // Steps of one spoke, as the platform's indicator ticks rather than spins.
        property int step: 0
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
