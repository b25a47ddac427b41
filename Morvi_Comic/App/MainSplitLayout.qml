import QtQuick
import MorviUI
import MorviComic

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The sidebar listing the destinations, beside the selected destination's navigation stack (which
// belongs to the router view). Selecting another destination starts a new stack: nothing pushed
// in the previous one is kept.
Item {
    id: root
    required property AppRouter router
    property real sidebarWidth: 280

    Rectangle {
        id: sidebar
        objectName: "sidebar"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: root.sidebarWidth
        color: MorviColors.secondaryBackground

        Text {
            id: sidebarTitle
            objectName: "sidebarTitle"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 20
            anchors.topMargin: 24
            text: qsTr("Morvi Comic")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: MorviTypography.styled(MorviTypography.Title2, Font.Bold)
            color: MorviColors.label
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: sidebarTitle.bottom
            anchors.topMargin: 16
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 2

            Repeater {
                model: root.router.tabs
                SidebarRow {
                    required property var modelData
                    objectName: "sidebarRow_" + modelData.rawValue
                    width: parent.width
                    title: qsTr(modelData.title)
                    symbol: modelData.symbol
                    selected: root.router.selectedTab === modelData.index // qmllint disable unqualified
                    onClicked: root.router.chooseTab(modelData.index) // qmllint disable unqualified
                }
            }
        }

        Rectangle {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 1
            color: MorviColors.separator
        }
    }
}
