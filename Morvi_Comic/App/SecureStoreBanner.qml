import QtQuick
import MorviUI
import MorviComic

// Says plainly that no session can be kept because the desktop's secret store cannot be reached.
Rectangle {
    id: root
    signal retry()

    implicitHeight: column.implicitHeight + 24
    color: Qt.rgba(MorviColors.error.r, MorviColors.error.g, MorviColors.error.b, 0.12)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: qsTr("Secure storage is unavailable")

    Row {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        SymbolIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.triangle"
            size: 20
            color: MorviColors.error
        }
        Column {
            id: column
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - icon.width - retryButton.width - 24
            spacing: 2
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Secure storage is unavailable")
                textFormat: Text.PlainText
                font: MorviTypography.headline
                color: MorviColors.label
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Signing in needs the desktop's secret service (for example GNOME Keyring). Start it and try again.")
                textFormat: Text.PlainText
                font: MorviTypography.subheadline
                color: MorviColors.secondaryLabel
            }
        }
        MorviBorderedButton {
            id: retryButton
            objectName: "secureStoreRetryButton"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Try Again")
            onClicked: root.retry()
        }
    }
}
