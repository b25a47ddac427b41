import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.Home

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// "Rankings": the comics most read or most bookmarked over the chosen window. The window list and
// the picker reload on every choice (the same one again included); the rows stay until the new
// list arrives. The screen loads when it comes into view only while nothing is listed.
Item {
    id: root
    objectName: "leaderboardView"

    required property LeaderboardViewModel viewModel
    // The navigation stack comic pages are pushed onto.
    property T.StackView stack: null

    readonly property var windowTitles: [QT_TR_NOOP("Last 24 Hours"), QT_TR_NOOP("Last 7 Days"), QT_TR_NOOP("Last 30 Days")]
    readonly property var tabs: [
        { raw: "reads", title: QT_TR_NOOP("Most Read") },
        { raw: "bookmarks", title: QT_TR_NOOP("Most Bookmarked") }
    ]
    // The content shown, first match wins: progress, error, empty, list.
    readonly property string contentState: viewModel.isLoading && list.count === 0 ? "progress"
                                         : viewModel.hasError ? "error"
                                         : list.count === 0 ? "empty" : "list"

    function openComic(comicId) {
        if (comicId)
            ScreenFactory.push(root.stack, "comicDetail", { comicId: comicId })
    }

    ScreenAppearance {
        onAppeared: root.viewModel.loadIfEmpty()
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    MorviDestinationHeader {
        id: header
        width: parent.width
        title: qsTr("Rankings")
        // The window, the kit's drop-down list as every choice of one among a few.
        MorviComboBox {
            id: windowPicker
            objectName: "windowPicker"
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            model: root.windowTitles.map(title => qsTr(title))
            selectedIndex: root.viewModel.window
            Accessible.name: qsTr("Time Range")
            // Choosing the window shown again reloads it too.
            onActivated: index => root.viewModel.chooseWindow(index)
        }
    }

    // The ranking picker.
    MorviSegmentedControl {
        id: picker
        objectName: "tabPicker"
        anchors.top: header.bottom
        anchors.topMargin: 8
        // From the title's edge, as long as a phone's: two choices a column apart no longer read
        // as one control on a wide window.
        x: header.margin
        width: Math.min(parent.width - 2 * x, MorviLayout.narrowestColumn)
        height: 40
        accessibleName: qsTr("Rankings")
        options: root.tabs.map(tab => ({ text: qsTr(tab.title), value: tab.raw, objectName: "tab_" + tab.raw }))
        selected: root.viewModel.tab
        onChosen: (value) => root.viewModel.chooseTab(value)
    }

    Item {
        id: body
        anchors.top: picker.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        LoadingIndicator {
            objectName: "rankingsProgress"
            anchors.centerIn: parent
            visible: root.contentState === "progress"
            running: visible
        }

        ErrorStateView {
            objectName: "rankingsError"
            anchors.fill: parent
            visible: root.contentState === "error"
            message: root.viewModel.error
            onRetryAction: root.viewModel.load()
        }

        EmptyStateView {
            objectName: "rankingsEmpty"
            anchors.fill: parent
            visible: root.contentState === "empty"
            title: QT_TR_NOOP("No Rankings")
            description: QT_TR_NOOP("Check back later for top comics.")
            systemImage: "chart.bar"
        }

        ListView {
            id: list
            objectName: "rankingsList"
            anchors.fill: parent
            visible: root.contentState === "list"
            clip: true
            model: root.viewModel.comics
            activeFocusOnTab: true
            keyNavigationEnabled: true
            // A Tab stop of its own (the arrows then move through its rows): a reader hears which.
            Accessible.name: qsTr("Rankings")
            ScrollBar.vertical: ScrollBar {}
            delegate: LeaderboardRow {
                id: row
                required property var model
                required property int index
                objectName: "rankingRow_" + index
                // A readable width on a wide window, centred; the list still scrolls at its edge.
                width: Math.min(ListView.view.width, MorviLayout.readableWidth)
                x: Math.round((ListView.view.width - width) / 2)
                rank: model.rank
                title: model.title
                authorsText: model.authorsText
                thumbnailUrl: model.thumbnailUrl
                categories: model.categories
                tags: model.tags
                onClicked: root.openComic(row.model.comicId) // qmllint disable unqualified
                Rectangle {
                    visible: row.index > 0
                    x: 16
                    width: parent.width - 16
                    height: 1
                    color: MorviColors.separator
                }
            }
        }

        PullToRefresh {
            flickable: list
            visible: list.visible
            busy: root.viewModel.isLoading
            onRefresh: root.viewModel.load()
        }
    }
}
