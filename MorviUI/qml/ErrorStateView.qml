import QtQuick
import MorviUI

// A centred error with a "Retry" button (unless asking again cannot help: `retryable` false); each
// tap emits retryAction once. The message is shown verbatim, never translated or formatted.
ContentUnavailableView {
    id: root
    property string message: ""
    property bool retryable: true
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
        visible: root.retryable
        text: qsTr("Retry")
        onClicked: root.retryAction()
    }
}
