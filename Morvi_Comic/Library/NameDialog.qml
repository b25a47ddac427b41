import QtQuick
import QtQuick.Controls
import MorviUI

// The kit's dialog with one text field: "New Folder" and "Rename". The name goes out trimmed of spaces
// and tabs by the model; `canAccept` decides whether the action button is enabled.
MorviDialog {
    id: dialog
    property alias text: field.text
    signal submitted(string name)

    actionText: qsTr("Create")
    actionName: "nameSubmit"
    cancelName: "nameCancel"

    focus: true
    onOpened: field.forceActiveFocus()
    // Qt 6.4 does not name a dialog by its title for a screen reader.
    onTitleChanged: AccessibleAnnouncer.nameDialog(dialog, dialog.title)
    Component.onCompleted: AccessibleAnnouncer.nameDialog(dialog, dialog.title)

    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
    // builds it as it completes either way; an item handed over would land in the popup's content.
    contentItem: TextField { // qmllint disable deferred-property-id
        id: field
        objectName: "folderNameField"
        implicitWidth: 280
        placeholderText: qsTr("Folder name")
        font: MorviTypography.body
        color: MorviColors.label
        placeholderTextColor: MorviColors.placeholderLabel
        leftPadding: 12
        rightPadding: 12
        background: Rectangle {
            implicitHeight: 40
            radius: 10
            color: MorviColors.dark ? MorviColors.tertiaryBackground : MorviColors.systemGray6
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? MorviColors.accent : MorviColors.fieldStroke
        }
        selectByMouse: true
        // What the service takes as a folder's name.
        maximumLength: 50
        Accessible.name: qsTr("Folder name")
        Accessible.description: qsTr("At most %1 characters.").arg(field.maximumLength)
        onAccepted: if (dialog.canAccept) dialog.accept()
    }
    onAccepted: submitted(field.text)
}
