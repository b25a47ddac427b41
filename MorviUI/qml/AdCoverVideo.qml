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
        // By address: the multimedia module behind the player, and the audio libraries it brings,
        // are loaded when a video ad is first made, not with every view that could show one.
        Loader {
            id: video
            anchors.fill: parent
            Component.onCompleted: video.setSource("LoopingVideoView.qml", { objectName: "adVideo", url: root.url })
        }
        Binding {
            target: video.item
            property: "url"
            value: root.url
            when: video.item !== null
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
