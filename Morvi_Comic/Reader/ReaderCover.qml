import QtQuick
import QtQuick.Controls
import MorviComic.Reader

// The reader as a cover over the whole window, opened by ReaderLauncher. Closing it (the back
// button after its save, the close button, Escape) ends the reading session: the view model hears
// that the screen went away.
Popup {
    id: root

    property ReaderViewModel viewModel: null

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
        active: root.viewModel !== null
        focus: true
        sourceComponent: ReaderView {
            objectName: "readerView"
            viewModel: root.viewModel
            focus: true
            onCloseRequested: root.close()
        }
    }
}
