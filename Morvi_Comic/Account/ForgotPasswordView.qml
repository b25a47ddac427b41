import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic.Account

// The password reset in three steps: the username and a recovery code, the new password, and
// success. It never signs in: afterwards the reader goes back and signs in on the first screen.
Rectangle {
    id: root
    required property ForgotPasswordViewModel viewModel
    // Asked of the flow to take this screen away.
    signal dismiss()

    readonly property bool onCredentials: viewModel.step === ForgotPasswordViewModel.EnterCredentials
    readonly property bool onNewPassword: viewModel.step === ForgotPasswordViewModel.EnterNewPassword
    readonly property bool onSuccess: viewModel.step === ForgotPasswordViewModel.Success

    color: MorviColors.background

    function proceed() {
        root.forceActiveFocus()
        root.viewModel.proceedToNewPassword()
    }
    function reset() {
        root.forceActiveFocus()
        root.viewModel.submitReset()
    }

    AccountForm {
        objectName: "resetForm"
        anchors.fill: parent
        visible: !root.onSuccess
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 32
            Layout.bottomMargin: 16
            name: root.onCredentials ? "key.fill" : "lock.rotation"
            size: 44
            color: MorviColors.primary
        }
        Text {
            objectName: "stepTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            text: root.onCredentials ? qsTr("Reset Password") : qsTr("New Password")
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font: MorviTypography.system(24, Font.Bold)
            color: MorviColors.label
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.bottomMargin: 32
            text: root.onCredentials ? qsTr("Enter your username and one of your recovery codes.")
                                     : qsTr("Choose a new password for your account.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }

        AccountFieldCard {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: root.onCredentials

            AccountTextField {
                id: usernameField
                maximumLength: usernameField.usernameLimit
                objectName: "resetUsernameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Username")
                text: root.viewModel.username
                onTextEdited: root.viewModel.username = text
                onAccepted: codeField.forceActiveFocus()
            }
            AccountFieldDivider {}
            AccountTextField {
                id: codeField
                maximumLength: codeField.recoveryCodeLimit
                objectName: "recoveryCodeField"
                Layout.fillWidth: true
                placeholderText: qsTr("Recovery Code")
                text: root.viewModel.recoveryCode
                onTextEdited: root.viewModel.recoveryCode = text
                onAccepted: root.proceed()
            }
        }

        AccountFieldCard {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: root.onNewPassword

            AccountTextField {
                id: newPasswordField
                maximumLength: newPasswordField.passwordLimit
                objectName: "newPasswordField"
                Layout.fillWidth: true
                secure: true
                placeholderText: qsTr("New Password")
                text: root.viewModel.newPassword
                onTextEdited: root.viewModel.newPassword = text
                onAccepted: confirmField.forceActiveFocus()
            }
            AccountFieldDivider {}
            AccountTextField {
                id: confirmField
                maximumLength: confirmField.passwordLimit
                objectName: "confirmNewPasswordField"
                Layout.fillWidth: true
                secure: true
                placeholderText: qsTr("Confirm Password")
                text: root.viewModel.confirmNewPassword
                onTextEdited: root.viewModel.confirmNewPassword = text
                onAccepted: root.reset()
            }
        }

        Text {
            objectName: "validationMessage"
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 6
            visible: root.onNewPassword && text.length > 0
            text: root.viewModel.validationMessage
            textFormat: Text.PlainText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            wrapMode: Text.Wrap
            font: MorviTypography.caption
            color: MorviColors.error
        }

        AuthErrorBanner {
            objectName: "errorBanner"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            visible: root.viewModel.hasErrorMessage
            message: root.viewModel.errorMessage
        }

        MorviPrimaryButton {
            objectName: "nextButton"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            Layout.bottomMargin: 32
            visible: root.onCredentials
            title: qsTr("Next")
            enabled: root.viewModel.canProceed
            onClicked: root.proceed()
        }
        MorviPrimaryButton {
            objectName: "resetButton"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            Layout.bottomMargin: 32
            visible: root.onNewPassword
            title: qsTr("Reset Password")
            isLoading: root.viewModel.isLoading
            enabled: root.viewModel.canReset && !root.viewModel.isLoading
            onClicked: root.reset()
        }
    }

    ColumnLayout {
        objectName: "resetSuccess"
        anchors.fill: parent
        visible: root.onSuccess
        spacing: 0

        Item { Layout.fillHeight: true }
        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 20
            name: "checkmark.circle.fill"
            size: 64
            color: MorviColors.success
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            text: qsTr("Password Reset Successfully")
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font: MorviTypography.system(24, Font.Bold)
            color: MorviColors.label
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            text: qsTr("You can now log in with your new password.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }
        Item { Layout.fillHeight: true }
        MorviPrimaryButton {
            objectName: "backToLoginButton"
            Layout.fillWidth: true
            Layout.maximumWidth: 432
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 32
            title: qsTr("Back to Login")
            onClicked: root.dismiss()
        }
    }
}
