import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic.Library

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// "Reading History": where the reader stopped in each comic. A row continues reading (the
// position is saved first, then `openReader` asks the caller to open the reader); its menu opens
// the comic page or deletes the comic's history. Every change of the stored history is reported
// through `historyChanged` (not the first display), for the home feed's continue-reading rail.
Item {
    id: root
    required property ReadingHistoryListViewModel viewModel
    property bool showsBack: true
    signal back()
    signal openComic(string comicId)
    signal openReader(var reader) // comicId, episodeId, totalPages
    signal historyChanged()

    // The caller calls this when the reader it opened closes.
    function readerClosed() { viewModel.reloadFromReader() }

    Component.onCompleted: viewModel.appear()
    onVisibleChanged: if (visible) viewModel.appear()

    Connections {
        target: root.viewModel
        function onHistoryChangeCountChanged() { root.historyChanged() }
    }

    Rectangle { anchors.fill: parent; color: MorviColors.background }

    // Escape goes back, as Back does, from wherever the keys are in the history.
    Keys.onEscapePressed: event => {
        if (root.showsBack)
            root.back()
        else
            event.accepted = false
    }

    Shortcut {
        // Qt 6.4's qmllint does not know the StandardKey enumeration that Shortcut takes.
        sequences: [StandardKey.Refresh, "Ctrl+R"] // qmllint disable unqualified
        onActivated: root.viewModel.refreshNow()
    }

    MorviTopBar {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("Reading History")
        showsBack: root.showsBack
        onBackRequested: root.back()

        MorviTextButton {
            objectName: "deleteAllButton"
            visible: root.viewModel.count > 0
            enabled: !root.viewModel.isDeletingAllHistory
            flat: true
            text: qsTr("Delete All")
            tint: MorviColors.error
            onClicked: root.viewModel.askDeleteAll()
        }
    }

    ListView {
        id: list
        // The last row in view asks for the next page (again for each page while it still shows).
        NextPageTrigger {
            view: list
            count: root.viewModel.count
            hasMore: root.viewModel.hasNextPage
            isLoading: root.viewModel.isLoadingInitialPage || root.viewModel.isLoadingMore
            failed: root.viewModel.didFailLoadMore
            onNextPageWanted: root.viewModel.rowShown(root.viewModel.count - 1)
        }
        objectName: "historyList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        clip: true
        model: root.viewModel
        keyNavigationEnabled: true
        // Each row is a Tab stop of its own: the list as one more said nothing to a reader.
        activeFocusOnTab: false
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -70) root.viewModel.refreshNow()

        delegate: ReadingHistoryRow {
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            onTapped: root.openReader(root.viewModel.continueReading(index)) // qmllint disable unqualified
            onOpenComicDetail: root.openComic(comicId) // qmllint disable unqualified
            onDeleteHistory: root.viewModel.askDeleteHistory(comicId) // qmllint disable unqualified
        }

        footer: PagedListFooter {
            objectName: "historyFooter"
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            loading: root.viewModel.isLoadingMore // qmllint disable unqualified
            failed: root.viewModel.didFailLoadMore && !root.viewModel.isLoadingMore // qmllint disable unqualified
            message: root.viewModel.failedPageError // qmllint disable unqualified
            onRetry: root.viewModel.retryFailedPage() // qmllint disable unqualified
        }
    }

    EmptyStateView {
        objectName: "historyEmptyState"
        anchors.fill: list
        visible: root.viewModel.showsEmptyState
        title: "No Reading History"
        description: "Start reading a comic and it will appear here."
        systemImage: "tray"
    }

    MorviSpinner {
        objectName: "historyLoading"
        anchors.centerIn: list
        size: 28
        visible: root.viewModel.showsLoadingOverlay
    }

    ErrorStateView {
        objectName: "historyError"
        anchors.fill: list
        visible: root.viewModel.showsErrorOverlay
        message: qsTr("Failed to load reading history.")
        onRetryAction: root.viewModel.retry()
    }

    // The rows on screen could not be loaded again.
    ActionNotice {
        text: root.viewModel.actionError
        onDismissed: root.viewModel.dismissActionError()
    }

    AlertDialog {
        id: alert
        objectName: "historyAlert"
        readonly property int kind: root.viewModel.alert
        // Opened and closed from the model's alert; closing it by a button or Escape clears it.
        onKindChanged: kind === ReadingHistoryListViewModel.None ? close() : open()
        destructive: kind === ReadingHistoryListViewModel.ConfirmDeleteHistory || kind === ReadingHistoryListViewModel.ConfirmDeleteAll
        acknowledgeOnly: kind === ReadingHistoryListViewModel.DeleteErrorSingle || kind === ReadingHistoryListViewModel.DeleteErrorAll
        title: kind === ReadingHistoryListViewModel.ConfirmDeleteHistory ? qsTr("Delete History")
             : kind === ReadingHistoryListViewModel.ConfirmDeleteAll ? qsTr("Delete all reading history?")
             : kind === ReadingHistoryListViewModel.DeleteErrorSingle ? qsTr("Unable to Delete History")
             : kind === ReadingHistoryListViewModel.DeleteErrorAll ? qsTr("Unable to Delete All History") : ""
        // Qt 6.4's qmllint knows no qint64 (qlonglong); the engine reads it as a number.
        message: kind === ReadingHistoryListViewModel.ConfirmDeleteAll ? qsTr("%1 reading history entries will be removed.").arg(root.viewModel.alertCount) // qmllint disable
               : kind === ReadingHistoryListViewModel.DeleteErrorSingle ? qsTr("Failed to delete reading history.")
               : kind === ReadingHistoryListViewModel.DeleteErrorAll ? qsTr("Failed to delete all reading history.") : ""
        actionText: kind === ReadingHistoryListViewModel.ConfirmDeleteHistory ? qsTr("Delete History")
                  : kind === ReadingHistoryListViewModel.ConfirmDeleteAll ? qsTr("Delete All") : qsTr("OK")
        onConfirmed: {
            if (kind === ReadingHistoryListViewModel.ConfirmDeleteHistory)
                root.viewModel.confirmDeleteHistory()
            else if (kind === ReadingHistoryListViewModel.ConfirmDeleteAll)
                root.viewModel.confirmDeleteAll()
            else
                root.viewModel.dismissAlert()
        }
        onRejected: root.viewModel.dismissAlert()
    }
}
