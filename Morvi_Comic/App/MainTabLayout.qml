import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// Four tabs, each with its own navigation stack, over a tab bar tinted with the brand colour.
Item {
    id: root
    required property AppRouter router

    StackLayout {
        objectName: "tabStacks"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: tabBar.top
        currentIndex: root.router.selectedTab

        // A tab's stack is made when the tab is first shown and kept from then on, with what was
        // pushed on it.
        // qmllint disable unqualified
        // Qt 6.4: the delegate reaches `root` and `tab` across its component, which only
        // `pragma ComponentBehavior: Bound` tells the linter is safe, and a bound component cannot
        // be the StackView's initial item (the StackView makes it outside its creation context).
        Repeater {
            model: root.router.tabs
            Loader {
                id: tab
                required property var modelData
                readonly property bool shown: root.router.selectedTab === tab.modelData.index
                active: false
                onShownChanged: if (tab.shown) tab.active = true
                Component.onCompleted: if (tab.shown) tab.active = true
                sourceComponent: StackView {
                    objectName: "tabStack_" + tab.modelData.rawValue
                    initialItem: DestinationPage {
                        router: root.router
                        tabIndex: tab.modelData.index
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    Rectangle {
        id: tabBar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 56
        color: MorviColors.secondaryBackground

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: MorviColors.separator
        }

        Row {
            anchors.fill: parent
            Repeater {
                model: root.router.tabs
                TabBarButton {
                    required property var modelData
                    objectName: "tab_" + modelData.rawValue
                    width: tabBar.width / 4 // qmllint disable unqualified
                    height: tabBar.height // qmllint disable unqualified
                    title: qsTr(modelData.title)
                    symbol: modelData.symbol
                    selected: root.router.selectedTab === modelData.index // qmllint disable unqualified
                    onClicked: root.router.selectedTab = modelData.index // qmllint disable unqualified
                }
            }
        }
    }
}
