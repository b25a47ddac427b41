import QtQuick
import MorviUI
import MorviComic

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The tab bar under the four destinations, tinted with the brand colour. Each tab's navigation
// stack belongs to the router view, which keeps it across a change of layout.
Item {
    id: root
    required property AppRouter router
    property real barHeight: 56

    Rectangle {
        id: tabBar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.barHeight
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
                    onClicked: root.router.chooseTab(modelData.index) // qmllint disable unqualified
                }
            }
        }
    }
}
