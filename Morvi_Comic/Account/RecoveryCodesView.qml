import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic.Account

// The recovery codes of a new account, numbered and selectable, with a button that copies them
// all. It stays until the reader continues: the sign-in that runs meanwhile does not take it
// away. When that sign-in fails, or the session is signed out since (even only for now, in an
// outage), the screen says so and leads back to the sign-in screen: it never leaves the reader
// with a button that does nothing.
AccountForm {
    id: root
    required property RegisterViewModel viewModel
    signal backToLogin()

    readonly property bool signInFailed: !viewModel.isLoading && !viewModel.signedIn

    // The flow's own Escape goes back while going back loses nothing; while signed in, leaving
    // the codes means going on into the app.
    Shortcut {
        sequence: "Esc"
        enabled: root.visible && root.viewModel.signedIn && !root.viewModel.isLoading
        onActivated: root.viewModel.continueToApp()
    }

    ScrollIndicator.vertical: ScrollIndicator {}

    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 32
        Layout.bottomMargin: 16
        name: "checkmark.shield.fill"
        size: 48
        color: MorviColors.success
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 8
        text: qsTr("Recovery Codes")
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
        Layout.bottomMargin: 24
        text: qsTr("Save these recovery codes securely. You'll need them to recover your account.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: MorviTypography.subheadline
        color: MorviColors.secondaryLabel
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 8

        Repeater {
            objectName: "recoveryCodeRows"
            model: root.viewModel.recoveryCodes
            delegate: Rectangle {
                id: codeCard
                required property int index
                required property string modelData
                objectName: "recoveryCodeRow" + index
                Layout.fillWidth: true
                implicitHeight: codeRow.implicitHeight + 16
                radius: 8
                color: MorviColors.secondaryBackground

                RowLayout {
                    id: codeRow
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    spacing: 8
                    Text {
                        objectName: "recoveryCodeNumber"
                        Layout.preferredWidth: 24
                        horizontalAlignment: Text.AlignRight
                        text: qsTr("%1.").arg(codeCard.index + 1)
                        textFormat: Text.PlainText
                        font: MorviTypography.caption
                        color: MorviColors.secondaryLabel
                    }
                    TextEdit {
                        objectName: "recoveryCode"
                        Layout.fillWidth: true
                        text: codeCard.modelData
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        font: MorviTypography.monospaced(MorviTypography.body.pixelSize)
                        color: MorviColors.label
                        selectionColor: MorviColors.primary
                        selectedTextColor: "white"
                    }
                }
            }
        }
    }

    MorviGlassButton {
        objectName: "copyCodesButton"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 20
        implicitHeight: 50
        tint: MorviColors.primaryFill
        symbol: "doc.on.doc"
        text: qsTr("Copy All Codes")
        onClicked: root.viewModel.copyAllCodes()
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

    Text {
        objectName: "accountReadyText"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 16
        visible: root.viewModel.signedIn || root.signInFailed
        text: root.viewModel.signedIn
              ? qsTr("Your account is ready. You're already logged in.")
              : qsTr("Your account is ready. Log in with your username and password.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: MorviTypography.footnote
        color: MorviColors.secondaryLabel
    }

    MorviPrimaryButton {
        objectName: root.signInFailed ? "backToLoginButton" : "continueButton"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 20
        Layout.bottomMargin: 32
        title: root.signInFailed ? qsTr("Back to Login") : qsTr("Continue")
        isLoading: root.viewModel.isLoading
        enabled: root.signInFailed || root.viewModel.signedIn
        onClicked: {
            if (root.signInFailed) {
                root.viewModel.leave()
                root.backToLogin()
            } else {
                root.viewModel.continueToApp()
            }
        }
    }
}
