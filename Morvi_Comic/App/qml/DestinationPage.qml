import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic
import MorviComic.Library

// The root page of a destination's navigation stack: its title, the profile button where the
// destination offers one and, on home, the shortcut to the rankings.
Item {
    id: root
    required property AppRouter router
    required property int tabIndex
    readonly property string titleKey: router.tabTitle(tabIndex)
    readonly property string symbol: router.tabSymbol(tabIndex)
    readonly property bool isLibrary: router.tabs[tabIndex].rawValue === "library"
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

    NavigationBar {
        id: bar
        visible: !root.isLibrary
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
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Profile")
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
        visible: !root.isLibrary
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        systemImage: root.symbol
    }
}
