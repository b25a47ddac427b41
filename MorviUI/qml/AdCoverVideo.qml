import QtQuick
import MorviUI

// An ad's looping muted video filling the frame the caller gives it (the card's 120 × 170 by
// default), rounded, with a faint border; a poster with the ad's title where the renderer cannot
// draw video. Only the border shows when the address is not one the app may fetch or the video
// cannot be played.
Item {
    id: root

    property string url: ""
    /// The ad's title, lettered on the poster that stands in where the video cannot be drawn.
    property string title: ""
    // The software renderer (QT_QUICK_BACKEND=software) cannot draw video frames: the frame would stay
    // black, and the screen look dead. A poster stands in there, over the silent player.
    readonly property bool drawsVideo: GraphicsInfo.api !== GraphicsInfo.Software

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
        objectName: "videoPoster"
        anchors.fill: parent
        visible: !root.drawsVideo
        radius: root._radius
        gradient: Gradient {
            // The brand's deep purple in both themes: white reads on it at better than 4.5:1.
            GradientStop { position: 0.0; color: "#4527A0" }
            GradientStop { position: 1.0; color: "#24145A" }
        }
        Text {
            anchors.fill: parent
            anchors.margins: 12
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 4
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: MorviTypography.caption2.pixelSize
            font: MorviTypography.styled(MorviTypography.Headline, Font.Bold)
            color: "white"
            Accessible.ignored: true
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
