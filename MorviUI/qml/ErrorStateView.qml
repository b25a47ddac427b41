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

    MorviBorderedButton {
        objectName: "retryButton"
        text: qsTr("Retry")
        onClicked: root.retryAction()
    }
}
