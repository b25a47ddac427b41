import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Common
import MorviComic.ComicDetail

// The comic page as the screen factory opens it ("comicDetail" with { comicId }): a new view model
// over the app's services, loading while the page is built, and a load at every appearance.
Item {
    id: screen
    required property string comicId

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
                           { "viewModel": viewModel, "stack": screen.StackView.view, "stackPage": screen })
    }
}
