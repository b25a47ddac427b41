import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// The app's one window; its content is the root gate.
ApplicationWindow {
    id: window
    required property RootViewModel viewModel

    // Its size and place come from WindowPlacement when the app opens it.
    minimumWidth: 320
    minimumHeight: 480
    visible: true
    title: qsTr("Morvi Comic")
    color: MorviColors.background
    // The window's tint: controls that highlight anything do it in the accent colour.
    palette.highlight: MorviColors.accent

    RootView {
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
