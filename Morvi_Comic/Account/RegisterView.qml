import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import MorviUI
import MorviComic.Account

// The registration screen: the form, then the new account's recovery codes. Success never
// navigates by itself.
Rectangle {
    id: root
    required property RegisterViewModel viewModel
    // Asked of the flow when the reader should go back to the sign-in screen.
    signal backToLogin()
    property bool showUsernameInfo: false
    // While a request runs, or while the signed-in reader still has the codes to save, leaving
    // through the back control would lose them.
    readonly property bool blocksBack: viewModel.isLoading || viewModel.signedIn

    color: MorviColors.background

    onShowUsernameInfoChanged: showUsernameInfo ? usernameNotice.open() : usernameNotice.close()

    function submit() {
        root.forceActiveFocus()
        root.viewModel.submit()
    }

    AccountForm {
        objectName: "registerForm"
        anchors.fill: parent
        visible: !root.viewModel.hasRecoveryCodes
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 32
            spacing: 12
            BrandIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 48
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Create Account")
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
                font: MorviTypography.system(26, Font.Bold)
                color: MorviColors.label
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Join Morvi Comic to start reading")
                textFormat: Text.PlainText
                font: MorviTypography.subheadline
                color: MorviColors.secondaryLabel
            }
        }

        AccountFieldCard {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                AccountTextField {
                    id: usernameField
                    maximumLength: usernameField.usernameLimit
                    objectName: "usernameField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Username")
                    text: root.viewModel.username
                    onTextEdited: root.viewModel.username = text
                    onAccepted: displayNameField.forceActiveFocus()
                }
                T.AbstractButton {
                    id: infoButton
                    objectName: "usernameInfoButton"
                    Layout.rightMargin: 8
                    implicitWidth: 36
                    implicitHeight: 36
                    padding: 8
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Username Notice Title")
                    Accessible.onPressAction: if (enabled) clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    contentItem: SymbolIcon {
                        name: "info.circle"
                        size: 20
                        color: MorviColors.secondaryLabel
                        opacity: infoButton.down ? 0.5 : 1
                    }
                    onClicked: root.showUsernameInfo = !root.showUsernameInfo

                    UsernameNotice {
                        id: usernameNotice
                        objectName: "usernameNotice"
                        // Over the heading above the form rather than over the fields under it:
                        // on a phone a note dropped below covered the form and its button.
                        y: -infoButton.y - height - 6
                        x: infoButton.width - width
                        onClosed: root.showUsernameInfo = false
                    }
                }
            }
            AccountFieldDivider {}
            AccountTextField {
                id: displayNameField
                maximumLength: displayNameField.displayNameLimit
                objectName: "displayNameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Display Name")
                inputMethodHints: Qt.ImhNoPredictiveText
                text: root.viewModel.displayName
                onTextEdited: root.viewModel.displayName = text
                onAccepted: passwordField.forceActiveFocus()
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
                onAccepted: confirmField.forceActiveFocus()
            }
            AccountFieldDivider {}
            AccountTextField {
                id: confirmField
                maximumLength: confirmField.passwordLimit
                objectName: "confirmPasswordField"
                Layout.fillWidth: true
                secure: true
                placeholderText: qsTr("Confirm Password")
                text: root.viewModel.confirmPassword
                onTextEdited: root.viewModel.confirmPassword = text
                onAccepted: root.submit()
            }
        }

        Text {
            objectName: "validationMessage"
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 6
            visible: text.length > 0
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
            objectName: "createAccountButton"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            Layout.bottomMargin: 32
            title: qsTr("Create Account")
            isLoading: root.viewModel.isLoading
            enabled: root.viewModel.canSubmit && !root.viewModel.isLoading
            onClicked: root.submit()
        }
    }

    RecoveryCodesView {
        objectName: "recoveryCodesView"
        anchors.fill: parent
        visible: root.viewModel.hasRecoveryCodes
        viewModel: root.viewModel
        onBackToLogin: root.backToLogin()
    }
}
