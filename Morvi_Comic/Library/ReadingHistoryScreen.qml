import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviComic.Common
import MorviComic.Library

// The reading history as other areas open it: `ScreenFactory.push(stack, "history")` from the
// home screen's continue-reading rail. Each change of the history is reported to the screen
// factory, where the home feed hears it. The comic page and the reader are opened through the
// screen factory too.
ReadingHistoryListView {
    id: screen
    objectName: "readingHistoryScreen"
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null
    viewModel: ReadingHistoryListViewModel { screenFactory: ScreenFactory }

    onBack: if (screen.stack) screen.stack.pop()
    onOpenComic: comicId => ScreenFactory.push(screen.stack, "comicDetail", { comicId: comicId })
    onOpenReader: reader => openReaderCover(reader)
    onHistoryChanged: ScreenFactory.reportReadingHistoryChanged()

    // The one place that knows how the reader opens: its registered screen as a cover over the
    // window; closing it reloads the history.
    function openReaderCover(reader) {
        if (!reader || !reader.episodeId || !ScreenFactory.has("reader"))
            return
        const cover = ScreenCovers.open(screen, ScreenFactory.url("reader"), {
            episodeId: reader.episodeId,
            totalPages: reader.totalPages,
            comicId: reader.comicId,
            episodeOrder: reader.episodeOrder,
            episodeTitle: reader.episodeTitle
        })
        if (!cover)
            return
        if (cover.closed)
            cover.closed.connect(() => screen.readerClosed()) // the cover destroys itself
        if (cover.open)
            cover.open()
    }
}
