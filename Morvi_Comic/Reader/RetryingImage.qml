import QtQuick
import MorviUI

// A page picture that tries again when it fails: at most 3 more times, 2 s apart, with the
// shimmer placeholder until it arrives and a 0.2 s fade when it does.
Item {
    id: root

    property string source: ""
    property size sourceSize
    property int maxRetries: 3
    property int retryInterval: 2000
    readonly property int retries: _retries
    readonly property bool ready: picture.ready
    property int _retries: 0
    property bool _paused: false

    onSourceChanged: {
        root._retries = 0
        root._paused = false
        retry.stop()
    }

    MorviImage {
        id: picture
        objectName: "retryingPicture"
        anchors.fill: parent
        source: root._paused ? "" : root.source
        // QML's size is a QSizeF in Qt 6.4, and qmllint does not know the engine converts it to
        // this QSize property.
        sourceSize: root.sourceSize // qmllint disable type
        fillMode: MorviImageItem.PreserveAspectFit
        memoryPool: MorviImageItem.PageMemory
        fadeDuration: 200
        placeholder: Component { ShimmerPlaceholder {} }
        onStatusChanged: {
            if (picture.status === MorviImageItem.Error && root._retries < root.maxRetries)
                retry.restart()
        }
    }

    Timer {
        id: retry
        interval: root.retryInterval
        onTriggered: {
            root._retries += 1
            // Clearing the source and setting it again asks the loader anew.
            root._paused = true
            root._paused = false
        }
    }
}
