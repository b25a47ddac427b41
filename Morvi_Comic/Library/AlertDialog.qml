import QtQuick
import QtQuick.Controls
import MorviUI

// A centred alert: title, an optional message, a cancel button (unless `acknowledgeOnly`) and
// the action button. Announced to screen readers; Escape cancels, Enter confirms.
Dialog {
    id: dialog
    property string message: ""
    property string actionText: qsTr("OK")
    property bool destructive: false
    property bool acknowledgeOnly: false
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape

    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
    // builds it as it completes either way; an item handed over would land in the popup's content.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: 280
        implicitHeight: messageText.visible ? messageText.implicitHeight : 0
        Text {
            id: messageText
            width: parent.width
            visible: dialog.message.length > 0
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: MorviTypography.body
            color: MorviColors.label
            Accessible.role: Accessible.AlertMessage
            Accessible.name: dialog.title + ". " + dialog.message
        }
    }
    footer: DialogButtonBox {
        MorviTextButton {
            objectName: "alertCancel"
            visible: !dialog.acknowledgeOnly
            text: qsTr("Cancel")
            // Qt 6.4's qmltypes keep ButtonRole on QPlatformDialogHelper, which DialogButtonBox
            // offers at run time but qmllint does not follow.
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
        }
        MorviTextButton {
            objectName: "alertAction"
            text: dialog.actionText
            palette.buttonText: dialog.destructive ? MorviColors.error : MorviColors.accent
            // Qt 6.4's qmltypes keep ButtonRole on QPlatformDialogHelper, which DialogButtonBox
            // offers at run time but qmllint does not follow.
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
        }
    }
    onAccepted: confirmed()
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.visible
        onActivated: dialog.accept()
    }
}
