import QtQuick
import QtQuick.Controls
import MorviUI

// A centred alert in the kit's dialog: title, an optional message, a cancel button (unless
// `acknowledgeOnly`) and the action button. Announced to screen readers; Escape cancels, Enter
// confirms.
MorviDialog {
    id: dialog
    property string actionText: qsTr("OK")
    property bool destructive: false
    property bool acknowledgeOnly: false
    signal confirmed()

    footer: MorviDialogButtons {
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
            tint: dialog.destructive ? MorviColors.error : MorviColors.accent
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
