import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Search
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The comics of one category, newest updates first unless another order is chosen from the menu;
// pages by token, refreshes by pulling down (or F5), a sponsored row after every 20th comic.
FocusScope {
    id: root
    required property var category
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null
    objectName: "categoryComicList"
    // Escape goes back, as the back button does.
    Keys.onEscapePressed: (event) => {
        event.accepted = root.stack !== null
        if (root.stack)
            root.stack.pop()
    }

    CategoryComicListModel {
        id: comics
        screenFactory: ScreenFactory
        category: root.category
    }

    ScreenAppearance {
        screen: root
        onAppeared: comics.appeared()
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    MorviTopBar {
        id: bar
        width: parent.width
        title: comics.title
        onBackRequested: if (root.stack) root.stack.pop()

        ComicSortMenuButton {
            list: comics
        }
    }

    ListView {
        id: list
        objectName: "categoryComics"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: comics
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
                    implicitHeight: ad.implicitHeight + 16
                    AdListRow {
                        id: ad
                        x: 16
                        y: 8
                        width: parent.width - 32
                        ad: comics.ad // qmllint disable unqualified
                    }
                }
            }
            Component {
                id: comicRow
                T.AbstractButton {
                    id: button
                    objectName: "comic_" + row.model.comicId // qmllint disable unqualified
                    implicitHeight: 113 + 16
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: row.model.title // qmllint disable unqualified
                    Accessible.onPressAction: button.clicked()
                    Keys.onReturnPressed: button.clicked()
                    Keys.onEnterPressed: button.clicked()
                    onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(row.index, ListView.Contain) // qmllint disable unqualified
                    onClicked: ScreenFactory.push(root.stack, "comicDetail", { comicId: row.model.comicId }) // qmllint disable unqualified
                    background: Rectangle {
                        color: button.pressed ? MorviColors.systemGray6 : "transparent"
                        MorviHoverTint {
                            objectName: "rowHover"
                            radius: parent.radius
                        }
                        border.width: button.visualFocus ? 2 : 0
                        border.color: MorviColors.accent
                    }
                    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
                    // anyway.
                    contentItem: rowContent
                    Item {
                        id: rowContent
                        ComicCoverImage {
                            id: cover
                            x: 16
                            y: 8
                            width: 80
                            height: 113
                            url: row.model.thumbnailUrl // qmllint disable unqualified
                        }
                        Column {
                            anchors.left: cover.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: cover.verticalCenter
                            spacing: 4
                            Text {
                                width: parent.width
                                text: row.model.title // qmllint disable unqualified
                                textFormat: Text.PlainText
                                font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                                color: MorviColors.label
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                text: row.model.authorsText // qmllint disable unqualified
                                textFormat: Text.PlainText
                                font: MorviTypography.caption
                                color: MorviColors.secondaryLabel
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            ComicListMetadataBadgeRow {
                                width: parent.width
                                onTapped: button.clicked() // qmllint disable unqualified
                                items: Localized.badgeItems(row.model.categories, row.model.tags) // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
        footer: PagedListFooter {
            width: list.width // qmllint disable unqualified
            loading: comics.isLoadingMore // qmllint disable unqualified
            failed: comics.hasFailedPage // qmllint disable unqualified
            message: comics.failedPageError // qmllint disable unqualified
            onRetry: comics.retry() // qmllint disable unqualified
        }
    }

    // A refresh empties the list and loads page 1 with the current order; the ad stays.
    NextPageTrigger {
        view: list
        count: comics.count
        hasMore: comics.hasMore
        isLoading: comics.isLoading || comics.isLoadingMore
        failed: comics.hasFailedPage
        onNextPageWanted: comics.loadMore()
    }

    PullToRefresh {
        flickable: list
        busy: comics.isLoading
        onRefresh: comics.reload()
    }

    LoadingIndicator {
        objectName: "overlaySpinner"
        anchors.centerIn: list
        visible: comics.isLoading && comics.itemCount === 0
    }

    // A first page that failed: with no rows, the error with Retry (never an empty list); over
    // rows kept from before, the shared notice.
    ErrorStateView {
        objectName: "listError"
        anchors.fill: list
        visible: !comics.isLoading && comics.itemCount === 0 && comics.errorMessage.length > 0
        message: comics.errorMessage
        onRetryAction: comics.load()
    }
    ActionNotice {
        text: comics.itemCount > 0 ? comics.errorMessage : ""
        onDismissed: comics.clearError()
    }
}
