pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common

// The sort menu of a comic list, for the list's top bar: a button that opens the list's orders
// with the one in use checked; a choice reloads the list in that order.
T.AbstractButton {
    id: root
    required property SortableComicList list

    objectName: "sortMenuButton"
    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Sort")
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    onClicked: sortMenu.openBelow(root)
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: 20
            height: 20
            name: "line.3.horizontal.decrease"
            size: 20
            color: MorviColors.label
        }
    }
    background: Rectangle {
        radius: 22
        color: "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: MorviColors.accent
    }

    MorviMenu {
        id: sortMenu
        objectName: "sortMenu"
        Repeater {
            model: root.list ? root.list.sortOptions : []
            MorviMenuItem {
                id: option
                required property var modelData
                required property int index
                objectName: "sortOption_" + option.index
                text: option.modelData.label
                choice: true
                current: option.modelData.checked
                // Closed first: the choice remakes these entries, and an entry gone before the
                // menu hears of its trigger would leave the menu open.
                onTriggered: {
                    sortMenu.close()
                    root.list.setSortIndex(option.index)
                }
            }
        }
    }
}
