import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI

// One entry of the library: symbol, title, chevron; opens the entry. Folders the reader made
// also offer "Rename" and "Delete" (the "More" button, a right click or a long press).
AbstractButton {
    id: row
    property string symbol: "folder"
    property string title: ""
    property bool hasMenu: false
    /// Said after the title to a screen reader ("not confirmed yet"); "" for nothing.
    property string stateNote: ""
    signal renameRequested()
    signal deleteRequested()

    implicitHeight: 48
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: row.stateNote.length > 0 ? row.title + ", " + row.stateNote : row.title
    Accessible.onPressAction: row.clicked()
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onMenuPressed: if (hasMenu) menu.openBelow(row)

    background: Rectangle {
        color: row.pressed ? MorviColors.systemGray6 : "transparent"
        MorviHoverTint {
            objectName: "rowHover"
            radius: parent.radius
        }
        border.width: row.activeFocus ? 2 : 0
        border.color: MorviColors.accent
        radius: 6
    }

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: rowContent
    RowLayout {
        id: rowContent
        spacing: 12
        Item {
            Layout.leftMargin: 16
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            SymbolIcon {
                anchors.centerIn: parent
                name: row.symbol
                size: 16
                // The brand purple as the kit draws it small (lifted in dark mode).
                color: MorviColors.primaryText
            }
        }
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font: MorviTypography.body
            color: MorviColors.label
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AbstractButton {
            id: moreButton
            objectName: "folderMore"
            visible: row.hasMenu
            implicitWidth: 32
            implicitHeight: 32
            activeFocusOnTab: true
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: qsTr("Folder options")
            Accessible.onPressAction: moreButton.clicked()
            Keys.onReturnPressed: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: menu.openBelow(moreButton)
            // The accent ring while it has the keyboard, as on the row and every other button.
            background: Rectangle {
                radius: 16
                color: "transparent"
                border.width: moreButton.activeFocus ? 2 : 0
                border.color: MorviColors.accent
                MorviHoverTint {
                    radius: parent.radius
                    pressed: moreButton.down
                }
            }
            contentItem: SymbolIcon {
                name: "ellipsis"
                size: 14
                color: MorviColors.secondaryLabel
            }
        }
        SymbolIcon {
            Layout.rightMargin: 16
            name: "chevron.right"
            size: 12
            color: MorviColors.secondaryLabel
        }
    }

    TapHandler {
        enabled: row.hasMenu
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    onPressAndHold: if (hasMenu) menu.popup()

    MorviMenu {
        id: menu
        objectName: "folderMenu"
        MorviMenuItem {
            objectName: "folderRename"
            text: qsTr("Rename")
            onTriggered: row.renameRequested()
        }
        MorviMenuItem {
            objectName: "folderDelete"
            text: qsTr("Delete")
            destructive: true
            onTriggered: row.deleteRequested()
        }
    }
}
