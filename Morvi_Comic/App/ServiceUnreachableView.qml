import QtQuick
import MorviUI
import MorviComic

// The root gate's screen for a kept session the service could not confirm: not signed out, only
// waiting. The gate keeps asking by itself; Retry asks now; the reader may sign in with another
// account instead. Loaded by its file: most starts never show it.
ContentUnavailableView {
    id: root
    required property RootViewModel viewModel

    titleText: qsTr("Can't reach the service")
    descriptionText: root.viewModel.checkingService
        ? qsTr("Checking your session...")
        : qsTr("You're still signed in. Morvi Comic keeps trying and opens as soon as the service answers.")
    symbolName: "exclamationmark.triangle"

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.titleText
    Accessible.description: root.descriptionText

    MorviBorderedButton {
        objectName: "serviceRetryButton"
        text: qsTr("Retry")
        enabled: !root.viewModel.checkingService
        onClicked: root.viewModel.retryService()
    }
    MorviTextButton {
        objectName: "anotherAccountButton"
        text: qsTr("Sign in with another account")
        onClicked: root.viewModel.signInWithAnotherAccount()
    }
}
