import QtQuick
import QtQuick.Controls
import MorviComic.Reader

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
    Component.onCompleted: root._start()

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    background: null

    contentItem: Loader {
        active: root.viewModel !== null && root._started === root.viewModel
        focus: true
        sourceComponent: ReaderView {
            objectName: "readerView"
            viewModel: root.viewModel
            loadOnAppear: false
            focus: true
            onCloseRequested: root.close()
        }
    }
}
