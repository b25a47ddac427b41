import QtQuick
import QtQuick.Controls
import MorviUI

// A centred alert in the kit's dialog: title, an optional message, Cancel (unless
// `acknowledgeOnly`) and the action. Announced to screen readers; Escape cancels, Enter confirms.
MorviDialog {
    id: dialog
    property bool acknowledgeOnly: false
    signal confirmed()

    actionText: qsTr("OK")
    cancellable: !dialog.acknowledgeOnly
    actionName: "alertAction"
    cancelName: "alertCancel"
    onAccepted: confirmed()
}
