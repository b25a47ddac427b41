import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic
import MorviComic.Home
import MorviComic.Library
import MorviComic.Search

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The root page of a destination's navigation stack: its title, the profile button where the
// destination offers one and, on home, the shortcut to the rankings.
Item {
    id: root
    required property AppRouter router
    required property int tabIndex
    readonly property string titleKey: router.tabTitle(tabIndex)
    readonly property string symbol: router.tabSymbol(tabIndex)
    readonly property bool isLibrary: router.tabs[tabIndex].rawValue === "library"
    readonly property bool isSearch: router.tabs[tabIndex].rawValue === "search"
    readonly property bool isHome: router.tabs[tabIndex].rawValue === "home"
    readonly property bool isRankings: router.tabs[tabIndex].rawValue === "leaderboard"
    readonly property bool drawsOwnHeader: isLibrary || isSearch || isHome || isRankings
    readonly property T.StackView stackView: T.StackView.view

    objectName: "destination_" + tabIndex

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    // The library draws its own header.
    Loader {
        anchors.fill: parent
        active: root.isLibrary
        sourceComponent: LibraryView {
            id: library
            objectName: "libraryView"
            screens: root.router.libraryScreens // qmllint disable unqualified
            viewModel: root.router.libraryScreens.newLibraryViewModel(library) // qmllint disable unqualified
            stack: root.stackView // qmllint disable unqualified
            opensProfile: root.router.opensProfile(root.tabIndex) // qmllint disable unqualified
            onProfileTapped: root.router.openProfile() // qmllint disable unqualified
        }
    }

    // So does the search.
    Loader {
        anchors.fill: parent
        active: root.isSearch
        focus: active
        sourceComponent: SearchView {
            objectName: "searchView"
            viewModel: root.router.searchViewModel // qmllint disable unqualified
            categoryGrid: root.router.categoryGrid // qmllint disable unqualified
            regularWidth: root.router.splitLayout // qmllint disable unqualified
            showsProfileButton: root.router.opensProfile(root.tabIndex) // qmllint disable unqualified
            avatarUrl: root.router.libraryScreens.currentUserAvatarUrl // qmllint disable unqualified
            avatarPreviewData: root.router.libraryScreens.avatarPreviewData // qmllint disable unqualified
            onProfileTapped: root.router.openProfile() // qmllint disable unqualified
        }
    }

    // The home feed and the rankings too; their view models live with the router.
    Loader {
        anchors.fill: parent
        active: root.isHome
        sourceComponent: HomeView {
            viewModel: root.router.homeViewModel // qmllint disable unqualified
            stack: root.stackView // qmllint disable unqualified
            showsProfileButton: root.router.opensProfile(root.tabIndex) // qmllint disable unqualified
            showsRankings: root.router.showsRankings(root.tabIndex) // qmllint disable unqualified
            avatarUrl: root.router.libraryScreens.currentUserAvatarUrl // qmllint disable unqualified
            avatarPreviewData: root.router.libraryScreens.avatarPreviewData // qmllint disable unqualified
            onProfileTapped: root.router.openProfile() // qmllint disable unqualified
            onRankingsTapped: root.router.showRankings() // qmllint disable unqualified
        }
    }

    Loader {
        anchors.fill: parent
        active: root.isRankings
        sourceComponent: LeaderboardView {
            viewModel: root.router.leaderboardViewModel // qmllint disable unqualified
            stack: root.stackView // qmllint disable unqualified
        }
    }

    NavigationBar {
        id: bar
        visible: !root.drawsOwnHeader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr(root.titleKey)

        MorviBorderedButton {
            objectName: "rankingsShortcut"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.router.showsRankings(root.tabIndex)
            text: qsTr("Rankings")
            onClicked: root.router.showRankings()
        }

        T.AbstractButton {
            objectName: "profileButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.router.opensProfile(root.tabIndex)
            implicitWidth: 44
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Profile")
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: root.router.openProfile()
            contentItem: SymbolIcon {
                name: "person.crop.circle.fill"
                size: 28
                color: MorviColors.accent
            }
            background: Item {}
        }
    }

    EmptyStateView {
        visible: !root.drawsOwnHeader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        systemImage: root.symbol
    }
}
