import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Library

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// "Move to Folder": the reader's folders (first page, fetched each time it opens), every one of
// them choosable, the one holding the bookmark included; a spinner while they load and, when they
// could not be loaded, why, with Retry. "Cancel" or Escape closes it.
MorviSheet {
    id: sheet
    objectName: "folderPickerSheet"
    accessibleName: qsTr("Move to Folder")
    required property LibraryScreens screens
    signal selected(string folderId)
    signal cancelled()

    // On a phone it rises half the window from its foot. Floating on a wide window it is a card
    // as tall as the folders it lists (within the window), standing in the window's middle, not a
    // half-window card with a band of empty ground under a folder or two. Its resting height is
    // the kit's half window.
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property FolderPickerViewModel viewModel: null
    onAboutToShow: {
        viewModel = screens.newFolderPickerViewModel(sheet)
        viewModel.appear()
    }

    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
    // builds it as it completes either way; an item handed over would land in the popup's content.
    contentItem: Item { // qmllint disable deferred-property-id
        // The bar and every folder; without folders yet, never so short that the spinner or an
        // error with Retry is squeezed.
        Binding {
            target: sheet
            property: "centredContentHeight"
            value: header.height + (pickerList.count > 0 ? pickerList.contentHeight : Math.max(160, pickerList.contentHeight))
        }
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
            id: pickerList
            objectName: "pickerList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            clip: true
            model: sheet.viewModel
            footer: PagedListFooter {
                objectName: "pickerFooter"
                width: pickerList.width // qmllint disable unqualified
                loading: sheet.viewModel !== null && sheet.viewModel.isLoading && sheet.viewModel.count === 0 // qmllint disable unqualified
                failed: sheet.viewModel !== null && sheet.viewModel.error.length > 0 // qmllint disable unqualified
                message: sheet.viewModel !== null ? sheet.viewModel.error : "" // qmllint disable unqualified
                onRetry: sheet.viewModel.retry() // qmllint disable unqualified
            }
            delegate: FolderRow {
                required property string folderId
                required property string displayName
                required property bool isDefault
                objectName: "pickerFolder_" + folderId
                width: ListView.view.width
                symbol: isDefault ? "folder.fill" : "folder"
                title: displayName
                onClicked: sheet.selected(folderId) // qmllint disable unqualified
            }
        }
    }
}
