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
    signal navigateToRegister()
    signal navigateToForgotPassword()

    color: MorviColors.background

    function submit() {
        root.forceActiveFocus()
        root.viewModel.submit()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        // Qt 6.4's qmltypes give Qt.inputMethod as a plain QObject, without QInputMethod's methods.
        onMovementStarted: Qt.inputMethod.hide() // qmllint disable type
        ScrollIndicator.vertical: ScrollIndicator {}
        // A field that takes focus below the window's edge scrolls into view.
        FocusScroller { flickable: flick }

        ColumnLayout {
            id: column
            width: Math.min(flick.width, 480)
            x: (flick.width - width) / 2
            // A window wider than the form holds it in the middle of its height too, not pinned
            // to the top over an empty screen; a phone keeps it at the top.
            y: flick.width > width ? Math.max(0, Math.round((flick.height - column.implicitHeight) / 2)) : 0
            spacing: 0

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
}
