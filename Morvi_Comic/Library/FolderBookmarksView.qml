import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic.Library

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The bookmarks of one folder (or of all): placeholders, the error with "Retry", the empty state,
// or the rows with a sponsored row after every 20th bookmark. A row opens the comic; its menu
// moves the bookmark to another folder (through the folder picker) or removes it. What a first
// page brought stays on screen while the list loads again; a reload that fails says so in the
// notice.
Item {
    id: root
    required property LibraryScreens screens
    required property FolderBookmarksViewModel viewModel
    property string folderName: ""
    signal back()
    signal openComic(string comicId)

    property string comicIdToMove: ""

    // Loaded on every appearance: when shown, and again when the reader comes back to it.
    property bool shownBefore: false
    Component.onCompleted: viewModel.appear()
    StackView.onActivated: if (shownBefore) viewModel.appear()
    StackView.onDeactivated: shownBefore = true

    Rectangle { anchors.fill: parent; color: MorviColors.background }

    Shortcut {
        // Qt 6.4's qmllint does not know the StandardKey enumeration that Shortcut takes.
        sequences: [StandardKey.Refresh, "Ctrl+R"] // qmllint disable unqualified
        enabled: root.visible
        onActivated: root.viewModel.refreshNow()
    }
    Shortcut {
        // Qt 6.4's qmllint does not know the StandardKey enumeration that Shortcut takes.
        sequences: [StandardKey.Back, "Esc"] // qmllint disable unqualified
        // While the notice shows, Escape is its own.
        enabled: root.visible && !picker.opened && !notice.shown
        onActivated: root.back()
    }

    // A move or removal that failed, or a list that could not be loaded again.
    ActionNotice {
        id: notice
        text: root.viewModel.actionError
        actionText: root.viewModel.changeFateUnknown ? qsTr("Check again") : ""
        onDismissed: root.viewModel.dismissActionError()
        onActionTriggered: root.viewModel.checkChangesAgain()
    }

    MorviTopBar {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: root.folderName
        onBackRequested: root.back()
    }

    // Loading: six placeholder rows.
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        visible: root.viewModel.isLoading && !root.viewModel.showsContent
        Repeater {
            model: 6
            RowLayout {
                width: parent.width
                height: 113 + 16
                spacing: 12
                ShimmerPlaceholder { Layout.leftMargin: 16; Layout.preferredWidth: 80; implicitHeight: 113 }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.rightMargin: 16
                    spacing: 6
                    ShimmerPlaceholder { Layout.fillWidth: true; implicitHeight: 16 }
                    ShimmerPlaceholder { Layout.preferredWidth: 120; implicitHeight: 12 }
                }
            }
        }
    }

    ErrorStateView {
        objectName: "bookmarksError"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        visible: !root.viewModel.isLoading && root.viewModel.hasError
        message: root.viewModel.error
        onRetryAction: root.viewModel.refreshNow()
    }

    EmptyStateView {
        objectName: "bookmarksEmpty"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        visible: root.viewModel.showsContent && root.viewModel.isEmpty
        title: root.viewModel.isAllBookmarks ? "No bookmarks yet" : "No comics in this folder"
        description: root.viewModel.isAllBookmarks ? "Start browsing" : ""
        systemImage: "bookmark"
    }

    ListView {
        id: list
        // The last row in view asks for the next page (again for each page while it still shows).
        NextPageTrigger {
            view: list
            count: root.viewModel.count
            hasMore: root.viewModel.hasNextPage
            isLoading: root.viewModel.isLoading || root.viewModel.isLoadingMore
            failed: root.viewModel.failedPageError.length > 0
            // The last row, sponsored rows counted.
            onNextPageWanted: root.viewModel.rowShown(root.viewModel.rowCount() - 1)
        }
        objectName: "bookmarksList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        clip: true
        visible: root.viewModel.showsContent && !root.viewModel.isEmpty
        model: root.viewModel
        keyNavigationEnabled: true
        // Each row is a Tab stop of its own: the list as one more said nothing to a reader.
        activeFocusOnTab: false
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -70) root.viewModel.refreshNow()

        delegate: Loader {
            id: slot
            required property int index
            required property string kind
            required property string comicId
            required property string title
            required property string authors
            required property var tags
            required property string thumbnailUrl
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            sourceComponent: kind === "ad" ? adRow : bookmarkRow

            Component {
                id: adRow
                AdListRow {
                    width: slot.width // qmllint disable unqualified
                    ad: root.viewModel.ad // qmllint disable unqualified
                }
            }
            Component {
                id: bookmarkRow
                FolderBookmarkRow {
                    width: slot.width // qmllint disable unqualified
                    index: slot.index // qmllint disable unqualified
                    title: slot.title // qmllint disable unqualified
                    authors: slot.authors // qmllint disable unqualified
                    tags: slot.tags // qmllint disable unqualified
                    thumbnailUrl: slot.thumbnailUrl // qmllint disable unqualified
                    onClicked: root.openComic(slot.comicId) // qmllint disable unqualified
                    onMoveRequested: {
                        root.comicIdToMove = slot.comicId // qmllint disable unqualified
                        picker.open()
                    }
                    onRemoveRequested: root.viewModel.submitRemove(slot.comicId) // qmllint disable unqualified
                }
            }
        }

        footer: PagedListFooter {
            width: list.width // qmllint disable unqualified
            loading: root.viewModel.isLoadingMore // qmllint disable unqualified
            failed: root.viewModel.failedPageError.length > 0 // qmllint disable unqualified
            message: root.viewModel.failedPageError // qmllint disable unqualified
            onRetry: root.viewModel.retryFailedPage() // qmllint disable unqualified
        }
    }

    FolderPickerSheet {
        id: picker
        screens: root.screens
        onSelected: folderId => {
            picker.close()
            if (root.comicIdToMove.length > 0) {
                const comicId = root.comicIdToMove
                root.comicIdToMove = ""
                root.viewModel.submitMove(comicId, folderId)
            }
        }
        onCancelled: {
            picker.close()
            root.comicIdToMove = ""
        }
    }
}
