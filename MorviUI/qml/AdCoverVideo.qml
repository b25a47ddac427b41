import QtQuick
import MorviUI

// An ad's looping muted video filling the frame the caller gives it (the card's 120 × 170 by
// default), rounded, with a faint border. Only the border shows when the address is not a web
// address or the video cannot be played.
Item {
    id: root

    property string url: ""

    readonly property real _radius: 12

    implicitWidth: 120
    implicitHeight: 170

    RoundedClip {
        anchors.fill: parent
        radius: root._radius
        LoopingVideoView {
            objectName: "adVideo"
            anchors.fill: parent
            url: root.url
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root._radius
        color: "transparent"
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.15)
    }
}
