import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic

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
    /// The stack this page is the root of; the destination screen opens everything on it.
    required property T.StackView stack

    objectName: "destination_" + tabIndex

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    // The library, the search, the home feed and the rankings draw their own headers. Each is
    // loaded by its file when its page is made, so start-up compiles only the destination shown.
    Loader {
        id: screen
        objectName: "destinationScreen"
        anchors.fill: parent
        focus: root.isSearch
        Component.onCompleted: {
            const file = root.isLibrary ? "LibraryDestination.qml"
                       : root.isSearch ? "SearchDestination.qml"
                       : root.isHome ? "HomeDestination.qml"
                       : root.isRankings ? "RankingsDestination.qml" : ""
            if (file)
                screen.setSource(Qt.resolvedUrl(file), { page: root })
        }
    }

    // A destination without a header of its own shows the plain bar and its empty state; they are
    // made only for such a destination, never hidden under one that draws its own.
    Loader {
        anchors.fill: parent
        active: !root.drawsOwnHeader
        sourceComponent: Item {
            NavigationBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                title: qsTr(root.titleKey) // qmllint disable unqualified

                MorviBorderedButton {
                    objectName: "rankingsShortcut"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.router.showsRankings(root.tabIndex) // qmllint disable unqualified
                    text: qsTr("Rankings")
                    onClicked: root.router.showRankings() // qmllint disable unqualified
                }

                T.AbstractButton {
                    objectName: "profileButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.router.opensProfile(root.tabIndex) // qmllint disable unqualified
                    implicitWidth: 44
                    implicitHeight: 44
                    focusPolicy: Qt.StrongFocus
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Profile")
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: root.router.openProfile() // qmllint disable unqualified
                    contentItem: SymbolIcon {
                        name: "person.crop.circle.fill"
                        size: 28
                        color: MorviColors.accent
                    }
                    background: Item {}
                }
            }

            EmptyStateView {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                systemImage: root.symbol // qmllint disable unqualified
            }
        }
    }
}
