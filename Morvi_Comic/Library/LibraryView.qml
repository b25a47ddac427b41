import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import MorviUI
import MorviComic.Common
import MorviComic.Library

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The library tab's root: "Library" with the profile avatar, "New Folder", then "All Bookmarks"
// and the reader's folders (placeholders until the first page comes, the error with "Retry" when
// it does not). Each entry pushes that folder's bookmarks onto the tab's own stack. Reloads on
// every appearance; pull down (or F5) to refresh. The folders shown stay while they load again; a
// reload that fails says so in the notice.
Item {
    id: root
    required property LibraryScreens screens
    property bool opensProfile: true
    signal profileTapped()
    // Opens the comic page of a bookmark (the app's factory unless a test gives its own).
    property var screenFactory: ScreenFactory

    required property LibraryViewModel viewModel // from screens.newLibraryViewModel(owner)

    // The destination's navigation stack, where folders and comics are pushed.
    property T.StackView stack: null

    function openComic(comicId) {
        if (screenFactory)
            screenFactory.push(stack, "comicDetail", { "comicId": comicId })
    }
    function openFolder(folderId, name) {
        if (stack)
            stack.push(folderPage, { folderId: folderId, folderName: name })
    }

    // Loaded on every appearance: shown, back on top of its stack, or its tab selected again.
    Component.onCompleted: viewModel.appear()
    onVisibleChanged: if (visible) viewModel.appear()
    Connections {
        target: root.stack
        function onDepthChanged() { if (root.stack.depth === 1) root.viewModel.appear() }
    }

    Rectangle { anchors.fill: parent; color: MorviColors.background }

    Shortcut {
        // Qt 6.4's qmllint does not know the StandardKey enumeration that Shortcut takes.
        sequences: [StandardKey.Refresh, "Ctrl+R"] // qmllint disable unqualified
        enabled: root.visible
        onActivated: root.viewModel.refresh()
    }

    ListView {
        id: list
        // The last row in view asks for the next page (again for each page while it still shows).
        NextPageTrigger {
            view: list
            enabled: list.model !== null
            count: root.viewModel.count
            hasMore: root.viewModel.hasNextPage
            isLoading: root.viewModel.isLoading || root.viewModel.isLoadingMore
            failed: root.viewModel.failedPageError.length > 0
            onNextPageWanted: root.viewModel.rowShown(root.viewModel.count - 1)
        }
        objectName: "libraryList"
        anchors.fill: parent
        clip: true
        keyNavigationEnabled: true
        // No Tab stop of its own: Tab into the list would go to its current folder and on out of
        // it, past the header's Profile, New Folder and All Bookmarks, which forward Tab then never
        // reached. Tab goes through the header, then the folders (the arrows move among them).
        activeFocusOnTab: false
        Accessible.name: qsTr("Library")
        ScrollBar.vertical: ScrollBar {}
        model: root.viewModel.showsContent ? root.viewModel : null
        onDragEnded: if (contentY < -70) root.viewModel.refresh()

        header: ColumnLayout {
            width: list.width // qmllint disable unqualified
            spacing: 16

            MorviDestinationHeader {
                Layout.fillWidth: true
                title: qsTr("Library")
                showsAvatar: root.opensProfile // qmllint disable unqualified
                avatarUrl: root.screens.currentUserAvatarUrl // qmllint disable unqualified
                avatarPreviewData: root.screens.avatarPreviewData // qmllint disable unqualified
                onAvatarTapped: root.profileTapped() // qmllint disable unqualified
            }

            MorviGlassButton {
                objectName: "newFolderButton"
                // In line with the rows' content, which keeps a readable width on a wide window.
                Layout.leftMargin: MorviLayout.columnMargin(list.width) // qmllint disable unqualified
                symbol: "plus"
                text: qsTr("New Folder")
                Accessible.name: qsTr("New Folder")
                onClicked: {
                    createDialog.text = "" // qmllint disable unqualified
                    createDialog.open()
                }
            }

            // Loading: six placeholder rows.
            Repeater {
                model: root.viewModel.isLoading && !root.viewModel.showsContent ? 6 : 0 // qmllint disable unqualified
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 12
                    ShimmerPlaceholder { Layout.preferredWidth: 20; implicitHeight: 20 }
                    ShimmerPlaceholder { Layout.fillWidth: true; implicitHeight: 20 }
                }
            }

            ErrorStateView {
                objectName: "libraryError"
                Layout.fillWidth: true
                Layout.margins: 16
                visible: !root.viewModel.isLoading && root.viewModel.hasError // qmllint disable unqualified
                message: root.viewModel.error // qmllint disable unqualified
                onRetryAction: root.viewModel.refresh() // qmllint disable unqualified
            }

            FolderRow {
                objectName: "allBookmarksRow"
                Layout.fillWidth: true
                Layout.maximumWidth: MorviLayout.readableWidth
                Layout.alignment: Qt.AlignHCenter
                visible: root.viewModel.showsContent // qmllint disable unqualified
                symbol: "tray.2"
                title: qsTr("All Bookmarks")
                onClicked: root.openFolder("", qsTr("All Bookmarks")) // qmllint disable unqualified
            }
        }

        delegate: FolderRow {
            required property int index
            required property string folderId
            required property string name
            required property string displayName
            required property bool isDefault
            // A rename or delete not confirmed yet shows as the reader chose it, the row dimmed.
            required property bool pending
            required property bool chosenGone
            objectName: "folderRow_" + index
            visible: !chosenGone
            height: chosenGone ? 0 : implicitHeight
            opacity: pending ? 0.6 : 1
            stateNote: pending ? qsTr("not confirmed yet") : ""
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            symbol: isDefault ? "folder.fill" : "folder"
            title: displayName
            hasMenu: !isDefault
            onClicked: root.openFolder(folderId, displayName) // qmllint disable unqualified
            onRenameRequested: {
                renameDialog.folderId = folderId // qmllint disable unqualified
                renameDialog.text = name
                renameDialog.open()
            }
            onDeleteRequested: {
                deleteDialog.folderId = folderId // qmllint disable unqualified
                deleteDialog.open()
            }
        }

        footer: PagedListFooter {
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            loading: root.viewModel.isLoadingMore // qmllint disable unqualified
            failed: root.viewModel.failedPageError.length > 0 // qmllint disable unqualified
            message: root.viewModel.failedPageError // qmllint disable unqualified
            onRetry: root.viewModel.retryFailedPage() // qmllint disable unqualified
        }
    }

    // A folder that could not be created, renamed or deleted, or folders that could not be loaded
    // again.
    ActionNotice {
        text: root.viewModel.actionError
        actionText: root.viewModel.changeFateUnknown ? qsTr("Check again") : ""
        onDismissed: root.viewModel.dismissActionError()
        onActionTriggered: root.viewModel.checkChangesAgain()
    }

    NameDialog {
        id: createDialog
        objectName: "createFolderDialog"
        title: qsTr("New Folder")
        actionText: qsTr("Create")
        canAccept: root.viewModel.canCreate(text)
        onSubmitted: name => root.viewModel.submitCreate(name)
        // After the dialog has given the keys back to New Folder, so the new folder keeps them.
        // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
        onClosed: if (root.createdRow >= 0) Qt.callLater(root.landOnCreated) // qmllint disable
    }

    // A folder made is where the keys, and a reader, go: it is heard by its name, where the
    // dialog closing said only "New Folder" again.
    property int createdRow: -1
    Connections {
        target: root.viewModel
        function onFolderCreated(row: int) {
            root.createdRow = row
            if (!createDialog.visible)
                root.landOnCreated()
        }
    }
    function landOnCreated() {
        const row = root.createdRow
        root.createdRow = -1
        if (row < 0 || row >= list.count)
            return
        list.positionViewAtIndex(row, ListView.Contain)
        const created = list.itemAtIndex(row)
        if (!created)
            return
        created.forceActiveFocus(Qt.OtherFocusReason)
        AccessibleAnnouncer.contentArrived(created)
    }

    NameDialog {
        id: renameDialog
        objectName: "renameFolderDialog"
        property string folderId: ""
        title: qsTr("Rename")
        actionText: qsTr("Save")
        onSubmitted: name => root.viewModel.submitRename(folderId, name)
    }

    AlertDialog {
        id: deleteDialog
        objectName: "deleteFolderDialog"
        property string folderId: ""
        title: qsTr("Delete folder?")
        message: qsTr("Bookmarks will be moved to the default folder.")
        actionText: qsTr("Delete")
        destructive: true
        onConfirmed: root.viewModel.submitDelete(folderId)
    }

    Component {
        id: folderPage
        FolderBookmarksView {
            id: page
            property string folderId
            screens: root.screens // qmllint disable unqualified
            viewModel: root.screens.newFolderBookmarksViewModel(folderId, page) // qmllint disable unqualified
            onBack: root.stack.pop() // qmllint disable unqualified
            onOpenComic: comicId => root.openComic(comicId) // qmllint disable unqualified
        }
    }
}
