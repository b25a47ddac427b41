import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.Home

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The home feed: its own header (title, the rankings shortcut, the avatar), the sponsored block,
// the continue-reading cards and three comic rails. The whole feed loads each time the screen
// comes into view; pulling down puts every section back to its placeholder first. Pages open on
// the screen's navigation stack through the screen factory; the reader opens as a cover over the
// window, and closing it (or any change of the reading history) reloads the continue-reading cards.
Item {
    id: root
    objectName: "homeView"

    required property HomeViewModel viewModel
    // The navigation stack pages are pushed onto.
    property T.StackView stack: null
    property bool showsProfileButton: false
    property var avatarUrl: undefined
    property var avatarPreviewData: undefined
    property bool showsRankings: true

    signal profileTapped()
    signal rankingsTapped()

    function openComic(comicId, sourceId) {
        if (comicId)
            ScreenFactory.push(root.stack, "comicDetail", { comicId: comicId })
    }

    function openList(name) {
        ScreenFactory.push(root.stack, name, {})
    }

    function openHistory() {
        ScreenFactory.push(root.stack, "history", {})
    }

    // The card's position is saved first, then the reader opens over the window.
    function continueReading(row) {
        const reader = root.viewModel.continueReadingTapped(row)
        if (!reader || !reader.episodeId || !ScreenFactory.has("reader"))
            return
        const cover = ScreenCovers.open(root, ScreenFactory.url("reader"), {
            episodeId: reader.episodeId,
            totalPages: reader.totalPages,
            comicId: reader.comicId,
            episodeOrder: reader.episodeOrder,
            episodeTitle: reader.episodeTitle
        })
        if (!cover)
            return
        // open() gives the cover as a QObject: its closed signal is the loaded file's own. The
        // cover destroys itself once closed.
        if (cover.closed) // qmllint disable
            cover.closed.connect(() => root.viewModel.reloadContinueReading()) // qmllint disable
        if (cover.open)
            cover.open()
    }

    ScreenAppearance {
        onAppeared: root.viewModel.load()
    }

    // The reading-history screen, wherever it was opened, reports each change here.
    Connections {
        target: ScreenFactory
        function onReadingHistoryChanged() { root.viewModel.reloadContinueReading() }
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    Flickable {
        id: feed
        objectName: "homeFeed"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        // The whole feed keeps to the readable column, centred in a wide pane, as every list does:
        // its header, its rails and the sponsored card line up with the other pages' content
        // instead of running to the window's edges.
        Column {
            id: content
            objectName: "homeColumn"
            x: Math.max(0, Math.floor((feed.width - MorviLayout.readableWidth) / 2))
            width: Math.min(feed.width, MorviLayout.readableWidth)
            spacing: 28

            MorviDestinationHeader {
                id: header
                width: parent.width
                title: qsTr("Home")
                showsAvatar: root.showsProfileButton
                avatarUrl: root.avatarUrl
                avatarPreviewData: root.avatarPreviewData
                onAvatarTapped: root.profileTapped()
                MorviBorderedButton {
                    objectName: "rankingsShortcut"
                    visible: root.showsRankings
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Rankings")
                    onClicked: root.rankingsTapped()
                }
            }

            Column {
                objectName: "sponsoredBlock"
                visible: root.viewModel.hasSponsoredAd
                width: parent.width
                spacing: 12
                HomeSectionHeader {
                    width: parent.width
                    title: qsTr("Sponsored")
                }
                // Made once there is an advertisement: most feeds open without one.
                Loader {
                    x: 16
                    active: root.viewModel.hasSponsoredAd
                    sourceComponent: AdCard {
                        ad: root.viewModel.sponsoredAd // qmllint disable unqualified
                    }
                }
            }

            Column {
                id: continueSection
                objectName: "continueReadingSection"
                readonly property HomeSection section: root.viewModel.continueReading
                visible: section.isLoading || (section.isLoaded && cards.count > 0)
                width: parent.width
                spacing: 12
                HomeSectionHeader {
                    objectName: "continueReadingHeader"
                    width: parent.width
                    title: qsTr("Continue Reading")
                    tappable: true
                    onClicked: root.openHistory()
                }
                ListView {
                    objectName: "continueReadingPlaceholders"
                    visible: continueSection.section.isLoading
                    width: parent.width
                    height: 188
                    orientation: ListView.Horizontal
                    interactive: false
                    spacing: 16
                    leftMargin: 16
                    rightMargin: 16
                    // Its own condition, not whether it is shown: made with the interface built ahead.
                    model: continueSection.section.isLoading ? 3 : 0
                    // It never scrolls: a card out of view is never seen, so it is not made.
                    cacheBuffer: 0
                    delegate: ContinueReadingPlaceholder {}
                }
                ListView {
                    id: cards
                    objectName: "continueReadingCards"
                    visible: continueSection.section.isLoaded && count > 0
                    width: parent.width
                    height: 188
                    orientation: ListView.Horizontal
                    spacing: 16
                    leftMargin: 16
                    rightMargin: 16
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    activeFocusOnTab: true
                    // A Tab stop of its own: a reader hears which.
                    Accessible.name: qsTr("Continue Reading")
                    model: root.viewModel.continueReading.model
                    SidewaysWheelArea { flickable: cards }
                    delegate: ContinueReadingFeaturedCard {
                        id: card
                        required property int index
                        required property var model
                        objectName: "continueReadingCard_" + model.itemId
                        title: model.title
                        thumbnailUrl: model.thumbnailUrl
                        episodeOrder: model.episodeOrder
                        pageNumber: model.pageNumber
                        totalPages: model.totalPages
                        fraction: model.fraction
                        onTapped: root.continueReading(card.index) // qmllint disable unqualified
                        onOpenComicDetail: root.openComic(card.model.comicId, "") // qmllint disable unqualified
                        onDeleteHistory: root.viewModel.deleteContinueReading(card.model.comicId) // qmllint disable unqualified
                    }
                }
            }

            HomeComicRailView {
                objectName: "forYouRail"
                width: parent.width
                title: qsTr("For You")
                section: root.viewModel.recommendations
                onHeaderTapped: root.openList("recommendations")
                onComicTapped: (comicId, sourceId) => root.openComic(comicId, sourceId)
                onRetry: root.viewModel.load()
            }

            HomeComicRailView {
                objectName: "latestUpdatesRail"
                width: parent.width
                title: qsTr("Latest Updates")
                section: root.viewModel.latestComics
                onHeaderTapped: root.openList("latestComics")
                onComicTapped: (comicId, sourceId) => root.openComic(comicId, sourceId)
                onRetry: root.viewModel.load()
            }

            HomeComicRailView {
                objectName: "rankingsRail"
                width: parent.width
                title: qsTr("Rankings")
                showsRank: true
                headerTappable: root.showsRankings
                section: root.viewModel.leaderboardPreview
                onHeaderTapped: root.rankingsTapped()
                onComicTapped: (comicId, sourceId) => root.openComic(comicId, sourceId)
                onRetry: root.viewModel.load()
            }
        }
    }

    PullToRefresh {
        flickable: feed
        busy: root.viewModel.isRefreshing
        onRefresh: root.viewModel.refresh()
    }

    // The alert is made the first time a deletion fails, and kept from then on.
    MorviFirstUseLoader {
        id: deleteAlertLoader
        wanted: root.viewModel.deleteErrorMessage.length > 0
        sourceComponent: Item {
            MorviDialog {
                objectName: "deleteHistoryAlert"
                visible: root.viewModel.deleteErrorMessage.length > 0 // qmllint disable unqualified
                title: qsTr("Unable to Delete History")
                message: root.viewModel.deleteErrorMessage // qmllint disable unqualified
                messageName: "deleteHistoryAlertMessage"
                actionText: qsTr("OK")
                cancellable: false
                actionName: "deleteHistoryAlertOk"
                onClosed: root.viewModel.dismissDeleteError() // qmllint disable unqualified
            }
        }
    }
}
