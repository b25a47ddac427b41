pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Common

// The sort menu of a comic list, for the list's top bar: the kit's picker, showing the order in
// use, opens the list's orders with that one checked; a choice reloads the list in that order.
MorviPickerButton {
    id: root
    required property SortableComicList list

    objectName: "sortMenuButton"
    text: root.list ? root.list.sortOptions[root.list.sortIndex].label : ""
    Accessible.name: qsTr("Sort")
    onClicked: sortMenu.openBelow(root)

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
