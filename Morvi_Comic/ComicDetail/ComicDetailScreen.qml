import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicDetail

// The comic page as the screen factory opens it ("comicDetail" with { comicId }): a new view model
// over the app's services, loading while the page is built, and a load at every appearance. A
// focus scope, so that keys (Escape) reach the page inside.
FocusScope {
    id: screen
    required property string comicId
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null

    objectName: "comicDetailScreen"
    StackView.onActivated: if (page.item) (page.item as ComicDetailView).viewModel.appeared()

    Loader {
        id: page
        anchors.fill: parent
        focus: true
    }
    Component.onCompleted: {
        const viewModel = ComicDetailPages.createViewModel(screen.comicId, page)
        if (viewModel)
            page.setSource(Qt.resolvedUrl("ComicDetailView.qml"),
                           { "viewModel": viewModel, "stack": screen.stack, "stackPage": screen, "focus": true })
    }
}
