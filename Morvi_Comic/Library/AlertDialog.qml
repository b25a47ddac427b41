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

    contentItem: Item {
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
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        MorviTextButton {
            objectName: "alertAction"
            text: dialog.actionText
            palette.buttonText: dialog.destructive ? MorviColors.error : MorviColors.accent
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: confirmed()
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.visible
        onActivated: dialog.accept()
    }
}
