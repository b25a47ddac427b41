import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicLists

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// All episodes of one comic ({ comicId, onSelect(episodeId) }), 25 at a time, in the stored
// order; the arrow flips it. Read episodes carry a green check and a dimmed title. The first
// page reloads each time the list comes into view (coming back from the reader shows the new
// marks and keeps nothing stale). Without onSelect a tap opens the reader itself.
FocusScope {
    id: root
    objectName: "episodeFullList"
    property string comicId: ""
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null
    property var onSelect: null

    Keys.onEscapePressed: (event) => { root.goBack(); event.accepted = true }

    function goBack() {
        if (root.stack && root.stack.depth > 1)
            root.stack.pop()
    }

    function choose(episodeId, pagesCount, order, title) {
        if (typeof root.onSelect === "function") {
            // QML in Qt 6.4 has no function-typed property: qmllint cannot know this holds the
            // caller's function (a typeof check guards the call).
            root.onSelect(episodeId) // qmllint disable
            return
        }
        if (!ScreenFactory.has("reader"))
            return
        const cover = ScreenCovers.open(root, ScreenFactory.url("reader"), {
            episodeId: episodeId,
            totalPages: pagesCount,
            comicId: root.comicId,
            episodeOrder: order,
            episodeTitle: title
        })
        if (!cover)
            return
        if (cover.closed)
            cover.closed.connect(() => episodes.appeared()) // the cover destroys itself
        if (cover.open)
            cover.open()
    }

    EpisodeFullListModel {
        id: episodes
        screenFactory: ScreenFactory
        comicId: root.comicId
    }

    ScreenAppearance {
        screen: root
        onAppeared: episodes.appeared()
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    MorviTopBar {
        id: bar
        width: parent.width
        title: qsTr("Episodes")
        onBackRequested: root.goBack()

        T.AbstractButton {
            id: sortButton
            objectName: "sortOrderButton"
            implicitWidth: 44
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: episodes.descending ? qsTr("Newest first") : qsTr("Oldest first")
            Accessible.description: qsTr("Reverse the episode order")
            Accessible.onPressAction: sortButton.clicked()
            Keys.onReturnPressed: sortButton.clicked()
            Keys.onEnterPressed: sortButton.clicked()
            onClicked: episodes.toggleSort()
            contentItem: Item {
                SymbolIcon {
                    objectName: "sortArrow"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    name: episodes.descending ? "arrow.down" : "arrow.up"
                    size: 16
                    color: MorviColors.label
                }
            }
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: sortButton.visualFocus ? 2 : 0
                border.color: MorviColors.accent
            }
        }
    }

    ListView {
        id: list
        objectName: "episodeList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        focus: true
        model: episodes
        keyNavigationEnabled: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: T.AbstractButton {
            id: row
            required property int index
            required property string episodeId
            required property string title
            required property var order
            required property var pagesCount
            required property string thumbnailUrl
            required property bool isRead

            objectName: "episode_" + row.episodeId
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            implicitHeight: Math.max(113, details.implicitHeight) + 16
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: row.isRead ? qsTr("%1, read").arg(row.title) : row.title
            Accessible.onPressAction: row.clicked()
            Keys.onReturnPressed: row.clicked()
            Keys.onEnterPressed: row.clicked()
            onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(row.index, ListView.Contain) // qmllint disable unqualified
            onClicked: root.choose(row.episodeId, Number(row.pagesCount), Number(row.order), row.title) // qmllint disable unqualified

            background: Rectangle {
                color: row.pressed ? MorviColors.systemGray6 : "transparent"
                border.width: row.visualFocus ? 2 : 0
                border.color: MorviColors.accent
                Rectangle {
                    objectName: "topSeparator"
                    visible: row.index > 0
                    x: 108
                    width: parent.width - x
                    height: 1
                    color: MorviColors.separator
                }
            }
            // Built beside and handed over: an id inside the deferred contentItem would make it immediate
            // anyway.
            contentItem: rowContent
            Item {
                id: rowContent
                ComicCoverImage {
                    id: thumb
                    x: 16
                    y: (parent.height - height) / 2
                    width: 80
                    height: 113
                    url: row.thumbnailUrl
                    SymbolIcon {
                        objectName: "readMark"
                        visible: row.isRead
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 4
                        name: "checkmark.circle.fill"
                        size: MorviTypography.caption.pixelSize
                        color: MorviColors.success
                    }
                }
                Column {
                    id: details
                    anchors.left: thumb.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: "episodeTitle"
                        width: parent.width
                        text: row.title
                        textFormat: Text.PlainText
                        font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                        color: row.isRead ? MorviColors.secondaryLabel : MorviColors.label
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: qsTr("#%1  ·  %2").arg(row.order).arg(qsTr("%n page(s)", "", Number(row.pagesCount)))
                        textFormat: Text.PlainText
                        font: MorviTypography.caption
                        color: MorviColors.secondaryLabel
                    }
                }
            }
        }
        footer: PagedListFooter {
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            loading: episodes.isLoadingMore // qmllint disable unqualified
            failed: episodes.hasFailedPage // qmllint disable unqualified
            message: episodes.failedPageError // qmllint disable unqualified
            onRetry: episodes.retry() // qmllint disable unqualified
        }
    }

    NextPageTrigger {
        view: list
        count: episodes.count
        hasMore: episodes.hasMore
        isLoading: episodes.isLoading || episodes.isLoadingMore
        failed: episodes.hasFailedPage
        onNextPageWanted: episodes.loadMore()
    }

    PullToRefresh {
        flickable: list
        busy: episodes.isLoading
        onRefresh: episodes.pullToRefresh()
    }

    LoadingIndicator {
        objectName: "overlaySpinner"
        anchors.centerIn: list
        visible: episodes.isLoading && episodes.itemCount === 0
    }

    // A first page that failed: with no rows, the error with Retry (never an empty list); over
    // rows kept from before, the shared notice.
    ErrorStateView {
        objectName: "listError"
        anchors.fill: list
        visible: !episodes.isLoading && episodes.itemCount === 0 && episodes.errorMessage.length > 0
        message: episodes.errorMessage
        onRetryAction: episodes.load()
    }
    ActionNotice {
        text: episodes.itemCount > 0 ? episodes.errorMessage : ""
        onDismissed: episodes.clearError()
    }
}
