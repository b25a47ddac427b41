import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic
import MorviComic.Home
import MorviComic.Library
import MorviComic.Search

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
            screens: root.router.libraryScreens
            viewModel: root.router.libraryScreens.newLibraryViewModel(library)
            stack: root.stackView
            opensProfile: root.router.opensProfile(root.tabIndex)
            onProfileTapped: root.router.openProfile()
        }
    }

    // So does the search.
    Loader {
        anchors.fill: parent
        active: root.isSearch
        focus: active
        sourceComponent: SearchView {
            objectName: "searchView"
            viewModel: root.router.searchViewModel
            categoryGrid: root.router.categoryGrid
            regularWidth: root.router.splitLayout
            showsProfileButton: root.router.opensProfile(root.tabIndex)
            avatarUrl: root.router.libraryScreens.currentUserAvatarUrl
            avatarPreviewData: root.router.libraryScreens.avatarPreviewData
            onProfileTapped: root.router.openProfile()
        }
    }

    // The home feed and the rankings too; their view models live with the router.
    Loader {
        anchors.fill: parent
        active: root.isHome
        sourceComponent: HomeView {
            viewModel: root.router.homeViewModel
            stack: root.stackView
            showsProfileButton: root.router.opensProfile(root.tabIndex)
            showsRankings: root.router.showsRankings(root.tabIndex)
            avatarUrl: root.router.libraryScreens.currentUserAvatarUrl
            avatarPreviewData: root.router.libraryScreens.avatarPreviewData
            onProfileTapped: root.router.openProfile()
            onRankingsTapped: root.router.showRankings()
        }
    }

    Loader {
        anchors.fill: parent
        active: root.isRankings
        sourceComponent: LeaderboardView {
            viewModel: root.router.leaderboardViewModel
            stack: root.stackView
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
