import QtQuick
import MorviComic.Common
import MorviComic.Reader

// The reader as every other area opens it through the screen factory's "reader": a cover over the
// whole window with a new view model over the app's services and the stored reader settings.
//
//     const cover = Qt.createComponent(ScreenFactory.url("reader"))
//         .createObject(window.contentItem, { episodeId: id, totalPages: count })
//
// It opens itself, and when it closes the reader hears that its screen went away and the cover
// destroys itself.
ReaderCover {
    id: root

    property string episodeId: ""
    property int totalPages: 0
    /// Callers say whose episode it is when they know: the reader then keeps its position on the
    /// device even while the episode's context cannot be fetched.
    property string comicId: ""
    /// And the episode's order and title when they know them (an order below 0: unknown): a
    /// position kept before the context arrives carries them.
    property int episodeOrder: -1
    property string episodeTitle: ""

    onClosed: {
        if (root.viewModel)
            root.viewModel.handleDisappear()
        root.destroy()
    }

    Component.onCompleted: {
        ScreenFactory.watchScreen(root)
        root.viewModel = ReaderSessions.make(ScreenFactory, root.episodeId, root.totalPages, root.comicId,
                                                root.episodeOrder, root.episodeTitle)
        root.open()
    }
}
