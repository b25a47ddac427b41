import QtQuick
import MorviUI

// A centred error with a "Retry" button; each tap emits retryAction once. The message is shown
// verbatim, never translated or formatted.
ContentUnavailableView {
    id: root
    property string message: ""
    signal retryAction()

    titleText: qsTr("Error")
    descriptionText: root.message
    symbolName: "exclamationmark.triangle"

    // Announced as an alert: the message, under the title "Error".
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message.length > 0 ? root.message : titleText
    Accessible.description: titleText

    MorviBorderedButton {
        objectName: "retryButton"
        text: qsTr("Retry")
        onClicked: root.retryAction()
    }
}
