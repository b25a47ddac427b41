import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicLists

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The body every comic list of this area shares: the top bar (with the sort menu when the list
// has one), one row per comic with the sponsored row after every 20th, a spinner row while a
// next page loads, pull to refresh (or F5) and the centred spinner while a first page with no
// rows to show is on its way. A first page that failed shows the error with Retry, or the
// shared notice over the rows kept; a next page that failed, the footer with Retry.
FocusScope {
    id: root

    /// The list's model (a ComicRowsModel).
    required property ComicRowsModel rows
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null
    property string title: ""
    property bool sortable: false
    property bool refreshable: true
    property bool overlaySpinner: true
    readonly property ListView listView: list

    signal comicChosen(string comicId)

    Keys.onEscapePressed: (event) => { root.goBack(); event.accepted = true }

    function goBack() {
        if (root.stack && root.stack.depth > 1)
            root.stack.pop()
    }

    ScreenAppearance {
        screen: root
        onAppeared: root.rows.appeared()
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    MorviTopBar {
        id: bar
        width: parent.width
        title: root.title
        onBackRequested: root.goBack()

        ComicSortMenuButton {
            visible: root.sortable
            list: root.rows
        }
    }

    ListView {
        id: list
        objectName: "comicList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        focus: true
        model: root.rows
        keyNavigationEnabled: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: Loader {
            id: row
            required property int index
            required property bool isAd
            required property var model
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            sourceComponent: isAd ? adRow : comicRow

            Component {
                id: adRow
                Item {
                    objectName: "adRow"
                    implicitHeight: ad.implicitHeight + 16
                    AdListRow {
                        id: ad
                        x: 16
                        y: 8
                        width: parent.width - 32
                        ad: root.rows.ad // qmllint disable unqualified
                    }
                }
            }
            Component {
                id: comicRow
                ComicListRow {
                    comicId: row.model.comicId // qmllint disable unqualified
                    comicTitle: row.model.title // qmllint disable unqualified
                    authorsText: row.model.authorsText // qmllint disable unqualified
                    thumbnailUrl: row.model.thumbnailUrl // qmllint disable unqualified
                    categories: row.model.categories // qmllint disable unqualified
                    tags: row.model.tags // qmllint disable unqualified
                    dateLine: row.model.dateLine // qmllint disable unqualified
                    showsTopSeparator: row.index > 0 // qmllint disable unqualified
                    onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(row.index, ListView.Contain) // qmllint disable unqualified
                    onClicked: root.comicChosen(row.model.comicId) // qmllint disable unqualified
                }
            }
        }
        footer: PagedListFooter {
            width: list.width // qmllint disable unqualified
            loading: root.rows.isLoadingMore // qmllint disable unqualified
            failed: root.rows.hasFailedPage // qmllint disable unqualified
            message: root.rows.failedPageError // qmllint disable unqualified
            onRetry: root.rows.retry() // qmllint disable unqualified
        }
    }

    NextPageTrigger {
        view: list
        count: root.rows.count
        hasMore: root.rows.hasMore
        isLoading: root.rows.isLoading || root.rows.isLoadingMore
        failed: root.rows.hasFailedPage
        onNextPageWanted: root.rows.loadMore()
    }

    PullToRefresh {
        flickable: list
        enabled: root.refreshable
        visible: root.refreshable
        busy: root.rows.isLoading
        onRefresh: root.rows.pullToRefresh()
    }

    LoadingIndicator {
        objectName: "overlaySpinner"
        anchors.centerIn: list
        visible: root.overlaySpinner && root.rows.isLoading && root.rows.itemCount === 0
    }

    // A first page that failed: with no rows, the error with Retry (never an empty list); over
    // rows kept from before, the shared notice.
    ErrorStateView {
        objectName: "listError"
        anchors.fill: list
        visible: !root.rows.isLoading && root.rows.itemCount === 0 && root.rows.errorMessage.length > 0
        message: root.rows.errorMessage
        onRetryAction: root.rows.load()
    }
    ActionNotice {
        text: root.rows.itemCount > 0 ? root.rows.errorMessage : ""
        onDismissed: root.rows.clearError()
    }
}
