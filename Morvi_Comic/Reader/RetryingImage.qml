import QtQuick
import MorviUI
import MorviComic.Reader

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// A page picture that tries again when it fails: at most 3 more times, 2 s apart, with the
// shimmer placeholder until it arrives and a 0.2 s fade when it does. Once those tries are spent,
// or while nothing has come for `stallInterval`, the page says so in place of the picture, with
// Retry; raising `askRound` (the service answered elsewhere) or coming into view again (`inView`)
// asks again for a picture that failed. A host refused for its certificate is refused the same way
// every time: that page says so at once and asks again only on Retry.
Item {
    id: root

    property string source: ""
    property size sourceSize
    property int maxRetries: 3
    property int retryInterval: 2000
    property int stallInterval: 15000
    property int askRound: 0
    property bool inView: true
    readonly property int retries: _retries
    readonly property bool ready: picture.ready
    readonly property bool refused: picture.status === MorviImageItem.Error && picture.refusal !== ""
    readonly property bool failed: (picture.status === MorviImageItem.Error && (root.refused || root._retries >= root.maxRetries) && !retry.running)
                                   || root._stalled
    property int _retries: 0
    property bool _paused: false
    property bool _stalled: false

    // The picture arrived: the service answers.
    signal arrived()

    // Asks for the picture anew, with its tries counted afresh.
    function askAgain() {
        retry.stop()
        root._retries = 0
        root._stalled = false
        root._paused = true
        root._paused = false
    }

    onSourceChanged: {
        root._retries = 0
        root._paused = false
        root._stalled = false
        retry.stop()
    }
    onAskRoundChanged: if (root.failed && !root.refused) root.askAgain()
    onInViewChanged: if (root.inView && root.failed && !root.refused) root.askAgain()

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
        placeholder: root.failed ? null : shimmer
        onStatusChanged: {
            if (picture.status === MorviImageItem.Error && !root.refused && root._retries < root.maxRetries)
                retry.restart()
            if (picture.status === MorviImageItem.Ready) {
                root._stalled = false
                root.arrived()
            }
        }
    }

    Component {
        id: shimmer
        ShimmerPlaceholder {}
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

    // A picture that neither comes nor fails: the page says so while the wait goes on.
    Timer {
        running: picture.status === MorviImageItem.Loading && !root._stalled
        interval: root.stallInterval
        onTriggered: root._stalled = true
    }

    Loader {
        objectName: "pageErrorLoader"
        anchors.fill: parent
        active: root.failed
        sourceComponent: ReaderPageError {
            refusal: picture.refusal // qmllint disable unqualified
            onRetry: root.askAgain() // qmllint disable unqualified
        }
    }
}
