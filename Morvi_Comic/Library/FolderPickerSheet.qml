import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Library

// "Move to Folder": the reader's folders (first page, fetched each time it opens), every one of
// them choosable, the one holding the bookmark included. "Cancel" or Escape closes it.
MorviSheet {
    id: sheet
    required property LibraryScreens screens
    signal selected(string folderId)
    signal cancelled()

    height: parent ? parent.height * 0.5 : 0
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property FolderPickerViewModel viewModel: null
    onAboutToShow: {
        viewModel = screens.newFolderPickerViewModel(sheet)
        viewModel.appear()
    }

    contentItem: Item {
        MorviTopBar {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            showsBack: false
            title: qsTr("Move to Folder")
            MorviTextButton {
                objectName: "pickerCancel"
                flat: true
                text: qsTr("Cancel")
                onClicked: sheet.cancelled()
            }
        }
        ListView {
            objectName: "pickerList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            clip: true
            model: sheet.viewModel
            delegate: FolderRow {
                required property string folderId
                required property string displayName
                required property bool isDefault
                objectName: "pickerFolder_" + folderId
                width: ListView.view.width
                symbol: isDefault ? "folder.fill" : "folder"
                title: displayName
                onClicked: sheet.selected(folderId)
            }
        }
    }
}
