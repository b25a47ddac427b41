import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic.Account

// The sign-in screen, the root of the account flow. Signing in never navigates: the session
// state does.
Rectangle {
    id: root
    required property LoginViewModel viewModel
    /// The reader has just signed out: said to a screen reader as the notice shows.
    property bool signedOut: false
    signal navigateToRegister()
    signal navigateToForgotPassword()

    color: MorviColors.background

    function submit() {
        root.forceActiveFocus()
        root.viewModel.submit()
    }

    // For a screen reader only: it speaks a notification as it shows, so the one coming back to
    // the sign-in screen after a log-out hears why it is there.
    Item {
        objectName: "signedOutNotice"
        visible: root.signedOut
        Accessible.role: Accessible.Notification
        Accessible.name: qsTr("Signed out")
    }

    AccountForm {
        anchors.fill: parent
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 40
            spacing: 12
            BrandIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 48
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Morvi Comic")
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
                font: MorviTypography.system(28, Font.Bold)
                color: MorviColors.label
            }
        }

        AccountFieldCard {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24

            AccountTextField {
                id: usernameField
                maximumLength: usernameField.usernameLimit
                objectName: "usernameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Username")
                text: root.viewModel.username
                onTextEdited: root.viewModel.username = text
                onAccepted: passwordField.forceActiveFocus()
                KeyNavigation.tab: passwordField
            }
            AccountFieldDivider {}
            AccountTextField {
                id: passwordField
                maximumLength: passwordField.passwordLimit
                objectName: "passwordField"
                Layout.fillWidth: true
                secure: true
                placeholderText: qsTr("Password")
                text: root.viewModel.password
                onTextEdited: root.viewModel.password = text
                onAccepted: root.submit()
            }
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
            objectName: "loginButton"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            title: qsTr("Log In")
            isLoading: root.viewModel.isLoading
            enabled: root.viewModel.canSubmit && !root.viewModel.isLoading
            onClicked: root.submit()
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.bottomMargin: 32
            spacing: 12

            AccountLinkButton {
                objectName: "forgotPasswordLink"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Forgot Password?")
                onClicked: root.navigateToForgotPassword()
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 60
                Layout.rightMargin: 60
                implicitHeight: 1
                color: MorviColors.separator
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                Text {
                    text: qsTr("Don't have an account?")
                    textFormat: Text.PlainText
                    font: MorviTypography.subheadline
                    color: MorviColors.secondaryLabel
                }
                AccountLinkButton {
                    objectName: "registerLink"
                    text: qsTr("Register")
                    font: MorviTypography.styled(MorviTypography.Subheadline, Font.DemiBold)
                    onClicked: root.navigateToRegister()
                }
            }
        }
    }
}
