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
    // Its name for a screen reader, in the app's language.
    readonly property string accessibleName: qsTr("Reader")
    onAccessibleNameChanged: AccessibleAnnouncer.nameDialog(root, root.accessibleName)
    Component.onCompleted: {
        AccessibleAnnouncer.nameDialog(root, root.accessibleName)
        root._start()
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

    // The reader's items are made a slice at a time between frames, not in one go on the tap:
    // the window keeps answering (a screen reader's queries among it) while they come, and the
    // opening fetches, sent first, are on their way meanwhile.
    contentItem: Loader {
        active: root.viewModel !== null && root._started === root.viewModel
        asynchronous: true
        focus: true
        sourceComponent: ReaderView {
            objectName: "readerView"
            viewModel: root.viewModel // qmllint disable unqualified
            loadOnAppear: false
            focus: true
            onCloseRequested: root.close() // qmllint disable unqualified
        }
    }
}
