import QtQuick
import MorviUI
import MorviComic.Home

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One comic rail of the feed: its header and, by the section's state, five placeholder cards, the
// error with Retry, "No Comics", or the comic cards (with their rank on the rankings rail).
Column {
    id: root

    property string title: ""
    required property HomeSection section
    property bool showsRank: false
    property bool headerTappable: true

    signal headerTapped()
    signal comicTapped(string comicId, string sourceId)
    signal retry()

    spacing: 12

    HomeSectionHeader {
        objectName: "railHeader"
        width: root.width
        title: root.title
        tappable: root.headerTappable
        onClicked: root.headerTapped()
    }

    ListView {
        id: placeholders
        objectName: "railPlaceholders"
        visible: root.section.isLoading
        width: root.width
        height: 170 + 8 + 14 + 8 + 12
        orientation: ListView.Horizontal
        interactive: false
        spacing: 16
        leftMargin: 16
        rightMargin: 16
        // On its own condition, not on whether it is shown: the interface is built hidden while a
        // kept session is confirmed, and its placeholders are made then rather than as it appears.
        model: root.section.isLoading ? 5 : 0
        // It never scrolls: a column out of view is never seen, so it is not made.
        cacheBuffer: 0
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("Loading")
        delegate: Column {
            width: 120
            spacing: 8
            ShimmerPlaceholder { width: 120; height: 170 }
            ShimmerPlaceholder { width: 100; height: 14 }
            ShimmerPlaceholder { width: 80; height: 12 }
        }
    }

    // The error and the empty state are made when shown: every rail's, built hidden, would
    // otherwise hold up the feed's first frame.
    Loader {
        active: root.section.isError
        visible: active
        x: 16
        width: root.width - 32
        height: 180
        sourceComponent: ErrorStateView {
            objectName: "railError"
            message: root.section.errorMessage // qmllint disable unqualified
            onRetryAction: root.retry() // qmllint disable unqualified
        }
    }

    Loader {
        active: root.section.isLoaded && rail.count === 0
        visible: active
        x: 16
        width: root.width - 32
        height: 180
        sourceComponent: EmptyStateView {
            objectName: "railEmpty"
            title: QT_TR_NOOP("No Comics")
            description: QT_TR_NOOP("Check back later.")
            systemImage: "tray"
        }
    }

    ListView {
        id: rail
        objectName: "railList"
        visible: root.section.isLoaded && count > 0
        width: root.width
        // A card's height in the current fonts (two title lines of any script), known without
        // building one.
        height: visible ? MorviLayout.comicCardHeight : 0
        orientation: ListView.Horizontal
        spacing: 16
        leftMargin: 16
        rightMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        activeFocusOnTab: true
        // A Tab stop of its own (the arrows then move through its cards): a reader hears which.
        Accessible.name: root.title
        model: root.section.model
        SidewaysWheelArea { flickable: rail }
        delegate: ComicCard {
            id: card
            required property var model
            objectName: "card_" + model.sourceId
            comic: model
            rank: root.showsRank ? model.rank : undefined // qmllint disable unqualified
            tapAction: () => root.comicTapped(card.model.comicId, card.model.sourceId) // qmllint disable unqualified
        }
    }
}
