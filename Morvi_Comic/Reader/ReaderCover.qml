import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Reader

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The reader as a cover over the whole window, opened by ReaderLauncher. Closing it (the back
// button after its save, the close button, Escape) ends the reading session: the view model hears
// that the screen went away.
Popup {
    id: root

    property ReaderViewModel viewModel: null
    // The view model whose opening has been started: the opening fetches go out before the
    // reader's items are made, so building them overlaps the first round trip.
    property ReaderViewModel _started: null

    function _start() {
        if (!root.viewModel || root._started === root.viewModel)
            return
        root.viewModel.startLoading()
        root._started = root.viewModel
    }

    onViewModelChanged: root._start()
    // Closed, the reader gives the focus back to what opened it (the comic's Read button, a
    // continue-reading card); open, its pages take the focus themselves.
    onAboutToShow: AccessibleAnnouncer.popupOpening(root)
    onClosed: AccessibleAnnouncer.popupClosed(root)
    // Its name for a screen reader, in the app's language.
    readonly property string accessibleName: qsTr("Reader")
    onAccessibleNameChanged: AccessibleAnnouncer.nameDialog(root, root.accessibleName)
    Component.onCompleted: {
        AccessibleAnnouncer.nameDialog(root, root.accessibleName)
        root._start()
        root._showReader()
    }

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    background: null

    // The reader's screen is loaded from its file when the cover opens, not compiled with the
    // cover: its QML is read on the engine's loader thread and its items are made a slice at a
    // time between frames, so the tap does not hold the window up (a screen reader's queries
    // among what waits), while the opening fetches, sent first, are on their way.
    contentItem: Loader {
        asynchronous: true
        focus: true

        Connections {
            target: (root.contentItem as Loader).item
            ignoreUnknownSignals: true
            function onCloseRequested() { root.close() }
        }
    }

    // The view model the reader shows: its screen is made anew for another.
    readonly property ReaderViewModel _shown: root.viewModel !== null && root._started === root.viewModel ? root.viewModel : null
    on_ShownChanged: root._showReader()

    // The view model whose screen the loader was last given (once for each).
    property ReaderViewModel _loadedFor: null
    function _showReader() {
        const body = root.contentItem as Loader
        if (!body || root._loadedFor === root._shown)
            return
        root._loadedFor = root._shown
        if (root._shown)
            body.setSource(Qt.resolvedUrl("ReaderView.qml"), {
                objectName: "readerView", viewModel: root._shown, loadOnAppear: false, focus: true
            })
        else
            body.source = ""
    }
}
