import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicLists

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// An uploader's comics ({ creator: { id, displayName, username, avatarUrl } }), 20 at a time,
// latest update first unless the menu says otherwise. The header with the avatar and names
// shrinks and fades over the first 100 points of scrolling; near the end the name fades into
// the top bar. The list loads when it is shown empty; coming back from a comic keeps it.
FocusScope {
    id: root
    objectName: "knightComics"
    property var creator: ({})
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null

    Keys.onEscapePressed: (event) => { root.goBack(); event.accepted = true }

    function goBack() {
        if (root.stack && root.stack.depth > 1)
            root.stack.pop()
    }

    KnightComicsViewModel {
        id: knight
        screenFactory: ScreenFactory
        creator: root.creator
    }

    // The header's height follows the scroll and sets where the list starts, and moving the list
    // can move its scroll again within that same change: a binding would feed on itself. The
    // offset is handed over once the list has taken its new place.
    function syncScrollOffset() {
        knight.scrollOffset = list.contentY - list.originY
    }
    Connections {
        target: list
        // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
        function onContentYChanged() { Qt.callLater(root.syncScrollOffset) } // qmllint disable
        function onOriginYChanged() { Qt.callLater(root.syncScrollOffset) } // qmllint disable
    }

    ScreenAppearance {
        screen: root
        onAppeared: knight.appeared()
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    MorviTopBar {
        id: bar
        width: parent.width
        title: root.creator && root.creator.displayName !== undefined ? root.creator.displayName : ""
        titleOpacity: knight.titleOpacity
        onBackRequested: root.goBack()

        ComicSortMenuButton {
            list: knight
        }
    }

    // The header stays above the list and takes its height from how far the list has scrolled.
    Item {
        id: header
        objectName: "knightHeader"
        anchors.top: bar.bottom
        width: parent.width
        height: knight.headerHeight
        clip: true
        Column {
            width: parent.width
            spacing: 8
            Item { width: 1; height: 16 - 8 }
            KnightAvatar {
                objectName: "knightHeaderAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                side: knight.avatarSide
                opacity: knight.avatarOpacity
                avatarUrl: root.creator && root.creator.avatarUrl !== undefined ? root.creator.avatarUrl : ""
                displayName: root.creator && root.creator.displayName !== undefined ? root.creator.displayName : ""
            }
            Text {
                width: parent.width - 32
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: root.creator && root.creator.displayName !== undefined ? root.creator.displayName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: MorviTypography.styled(MorviTypography.Title3, Font.Bold)
                color: MorviColors.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                width: parent.width - 32
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("@") + (root.creator && root.creator.username !== undefined ? root.creator.username : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: MorviTypography.subheadline
                color: MorviColors.secondaryLabel
            }
            Item { width: 1; height: knight.usernameBottomPadding }
        }
    }

    ListView {
        id: list
        objectName: "knightComicList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        focus: true
        model: knight
        keyNavigationEnabled: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: Column {
            id: row
            required property int index
            required property var model
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            ComicListRow {
                width: parent.width
                comicId: row.model.comicId
                comicTitle: row.model.title
                authorsText: row.model.authorsText
                thumbnailUrl: row.model.thumbnailUrl
                categories: row.model.categories
                tags: row.model.tags
                showsTopSeparator: false
                onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(row.index, ListView.Contain) // qmllint disable unqualified
                onClicked: ScreenFactory.push(root.stack, "comicDetail", { "comicId": row.model.comicId }) // qmllint disable unqualified
            }
            Rectangle {
                objectName: "rowDivider"
                x: 108
                width: parent.width - 108 - 16
                height: 1
                color: MorviColors.separator
                visible: knight.isLoadingMore !== undefined && knight.itemCount >= 0 && knight.showsDivider(row.index) // qmllint disable unqualified
            }
        }
        footer: PagedListFooter {
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            loading: knight.isLoadingMore // qmllint disable unqualified
            failed: knight.hasFailedPage // qmllint disable unqualified
            message: knight.failedPageError // qmllint disable unqualified
            onRetry: knight.retry() // qmllint disable unqualified
        }
    }

    NextPageTrigger {
        view: list
        count: knight.count
        hasMore: knight.hasMore
        isLoading: knight.isLoading || knight.isLoadingMore
        failed: knight.hasFailedPage
        onNextPageWanted: knight.loadMore()
    }

    PullToRefresh {
        flickable: list
        busy: knight.isLoading
        onRefresh: knight.pullToRefresh()
    }

    LoadingIndicator {
        objectName: "overlaySpinner"
        anchors.centerIn: parent
        visible: knight.isLoading && knight.itemCount === 0
    }

    // A first page that failed: with no rows, the error with Retry (never an empty list); over
    // rows kept from before, the shared notice.
    ErrorStateView {
        objectName: "listError"
        anchors.fill: list
        visible: !knight.isLoading && knight.itemCount === 0 && knight.errorMessage.length > 0
        message: knight.errorMessage
        onRetryAction: knight.load()
    }
    ActionNotice {
        text: knight.itemCount > 0 ? knight.errorMessage : ""
        onDismissed: knight.clearError()
    }
}
