import QtQuick
import QtQuick.Controls
import MorviUI

// An alert with one text field: "New Folder" and "Rename". The name goes out trimmed of spaces
// and tabs by the model; `canAccept` decides whether the action button is enabled.
Dialog {
    id: dialog
    property alias text: field.text
    property string actionText: qsTr("Create")
    property bool canAccept: true
    signal submitted(string name)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    focus: true
    onOpened: field.forceActiveFocus()

    contentItem: TextField {
        id: field
        objectName: "folderNameField"
        implicitWidth: 280
        placeholderText: qsTr("Folder name")
        font: MorviTypography.body
        selectByMouse: true
        Accessible.name: qsTr("Folder name")
        onAccepted: if (dialog.canAccept) dialog.accept()
    }
    footer: DialogButtonBox {
        MorviTextButton {
            objectName: "nameCancel"
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        MorviTextButton {
            objectName: "nameSubmit"
            text: dialog.actionText
            enabled: dialog.canAccept
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: submitted(field.text)
}
