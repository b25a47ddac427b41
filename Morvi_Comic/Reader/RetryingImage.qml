import QtQuick
import MorviUI
import MorviComic.Reader

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// A page picture that tries again when it fails on the way (the network, the host's own
// trouble): at most 3 more times, 2 s apart, with the shimmer placeholder until it arrives and a
// 0.2 s fade when it does. Once those tries are spent, or while nothing has come for
// `stallInterval`, the page says so in place of the picture, with Retry, and `failedOnTheWay()`
// lets the reader's recovery ask again later. A damaged picture, and a host refused for its
// certificate, are said at once and asked for again only on Retry: asking again by itself would
// meet the same bytes or the same refusal. Raising `askRound` (the service answered elsewhere) or
// coming into view again (`inView`) asks again for a picture that failed on the way; with
// `askedSources` set, a round asks only when this picture's address is among them. While a try
// of its own is waiting or on its way, the page says in words that it tries again: a shimmer
// alone for seconds reads as a page that never comes.
Item {
    id: root

    property string source: ""
    property size sourceSize
    property int maxRetries: 3
    property int retryInterval: 2000
    property int stallInterval: 15000
    property int askRound: 0
    // The pictures a round asks again (their addresses); null: every one that failed.
    property var askedSources: null
    property bool inView: true
    readonly property int retries: _retries
    readonly property bool ready: picture.ready
    readonly property bool refused: picture.status === MorviImageItem.Error && picture.refusal !== ""
    readonly property bool damaged: picture.status === MorviImageItem.Error && !picture.worthAskingAgain && !root.refused
    readonly property bool failed: (picture.status === MorviImageItem.Error
                                    && (root.damaged || root.refused || (root._retries >= root.maxRetries && !retry.running)))
                                   || root._stalled
    // Failed once on the way and trying again by itself: waiting for its next try, or in it.
    readonly property bool retrying: !root.failed && !root.ready
                                     && (retry.running || (root._retries > 0 && picture.status === MorviImageItem.Loading))
    property int _retries: 0
    property bool _stalled: false

    // The picture arrived: the service answers.
    signal arrived()
    // Its tries are spent on a failure that asking later may mend.
    signal failedOnTheWay()

    // Asks for the picture anew, with its tries counted afresh.
    function askAgain() {
        retry.stop()
        root._retries = 0
        root._stalled = false
        picture.reload()
    }

    onSourceChanged: {
        root._retries = 0
        root._stalled = false
        retry.stop()
    }
    onAskRoundChanged: {
        if (root.failed && !root.damaged && !root.refused
                && (root.askedSources === null || root.askedSources.indexOf(root.source) >= 0))
            root.askAgain()
    }
    onInViewChanged: if (root.inView && root.failed && !root.damaged && !root.refused) root.askAgain()

    MorviImage {
        id: picture
        objectName: "retryingPicture"
        anchors.fill: parent
        source: root.source
        // QML's size is a QSizeF in Qt 6.4, and qmllint does not know the engine converts it to
        // this QSize property.
        sourceSize: root.sourceSize // qmllint disable
        fillMode: MorviImageItem.PreserveAspectFit
        memoryPool: MorviImageItem.PageMemory
        fadeDuration: 200
        placeholder: root.failed ? null : shimmer
        onStatusChanged: {
            if (picture.status === MorviImageItem.Error && picture.worthAskingAgain) {
                if (root._retries < root.maxRetries)
                    retry.restart()
                else
                    root.failedOnTheWay()
            }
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
            picture.reload()
        }
    }

    // A picture that neither comes nor fails: the page says so while the wait goes on.
    Timer {
        running: picture.status === MorviImageItem.Loading && !root._stalled
        interval: root.stallInterval
        onTriggered: root._stalled = true
    }

    Loader {
        objectName: "pageRetryingLoader"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(parent.width - 32, 360))
        active: root.retrying
        sourceComponent: Rectangle {
            objectName: "pageRetrying"
            implicitHeight: retryingText.implicitHeight + 24
            radius: 16
            color: MorviColors.background
            Accessible.role: Accessible.StaticText
            Accessible.name: retryingText.text
            Text {
                id: retryingText
                objectName: "pageRetryingText"
                anchors.fill: parent
                anchors.margins: 12
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: qsTr("This page did not load. Trying again…")
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.Normal)
                color: MorviColors.label
            }
        }
    }

    Loader {
        objectName: "pageErrorLoader"
        anchors.fill: parent
        active: root.failed
        sourceComponent: ReaderPageError {
            damaged: root.damaged // qmllint disable unqualified
            refusal: picture.refusal // qmllint disable unqualified
            onRetry: root.askAgain() // qmllint disable unqualified
        }
    }
}
