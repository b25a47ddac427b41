import QtQuick
import QtMultimedia
import MorviUI

// A muted video that plays in a loop for as long as the view exists, filling the view and
// cropping the overflow. Only addresses the app may fetch (https, or http to this machine) are
// loaded, and only through the app's checked connection (ClipSource); anything else leaves the
// view empty, as does a video that cannot be had or played.
Item {
    id: root

    property string url: ""
    readonly property url source: clip.address
    readonly property alias playbackState: player.playbackState
    /// What the player was given: a kept file, never a web address.
    readonly property alias playedFrom: player.source

    clip: true

    ClipSource {
        id: clip
        url: root.url
    }

    // No audio output: the video is always silent.
    MediaPlayer {
        id: player
        source: clip.file
        videoOutput: output
        // The FFmpeg backend of this Qt ignores `loops`, so the loop is closed by hand.
        onMediaStatusChanged: if (mediaStatus === MediaPlayer.EndOfMedia) rewind.start()
        onSourceChanged: if (String(player.source).length > 0) player.play()
        Component.onCompleted: if (String(player.source).length > 0) player.play()
    }

    // Restarting from inside the end-of-media notification makes that backend report the end
    // again at once, round after round without showing a frame; one event-loop turn later it
    // plays the clip through. The timer dies with the view, so no restart outlives it.
    Timer {
        id: rewind
        interval: 0
        onTriggered: {
            player.setPosition(0)
            player.play()
        }
    }

    VideoOutput {
        id: output
        objectName: "videoOutput"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
}
