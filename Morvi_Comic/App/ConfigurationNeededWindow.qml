import QtQuick
import QtQuick.Controls
import MorviUI

// What the app shows instead of its interface when it has no usable service settings: a reader who
// started it from the desktop's menu sees no terminal, so the window says what is wrong and where
// the settings go. The app ends, with the same message on its error output, when it closes.
ApplicationWindow {
    id: window
    // The configuration's own message, naming the setting (never its value).
    required property string problem
    // Where the app reads its settings file.
    required property string settingsFile
    // The environment variables that override each setting.
    required property var environmentNames

    width: 560
    height: 520
    minimumWidth: 320
    minimumHeight: 360
    visible: true
    title: qsTr("Morvi Comic")
    color: MorviColors.background
    palette.highlight: MorviColors.accent

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: quitButton.height + 32
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            x: 32
            y: 24
            width: parent.width - 64
            spacing: 14

            Text {
                objectName: "configurationTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Morvi Comic needs a service to connect to")
                textFormat: Text.PlainText
                font: MorviTypography.styled(MorviTypography.Title2, Font.Bold)
                color: MorviColors.label
            }
            Text {
                objectName: "configurationProblem"
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                width: parent.width
                wrapMode: Text.Wrap
                text: window.problem
                textFormat: Text.PlainText
                font: MorviTypography.body
                color: MorviColors.error
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Put the service's settings in this file, as a JSON object:")
                textFormat: Text.PlainText
                font: MorviTypography.body
                color: MorviColors.label
            }
            TextEdit {
                objectName: "configurationFile"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                text: window.settingsFile
                textFormat: TextEdit.PlainText
                font: MorviTypography.monospaced(MorviTypography.body.pixelSize)
                color: MorviColors.label
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Or set them in the environment before starting the app:")
                textFormat: Text.PlainText
                font: MorviTypography.body
                color: MorviColors.label
            }
            TextEdit {
                objectName: "configurationEnvironment"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                text: window.environmentNames.join("\n")
                textFormat: TextEdit.PlainText
                font: MorviTypography.monospaced(MorviTypography.body.pixelSize)
                color: MorviColors.label
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Your service's provider gives you these values. Then start Morvi Comic again.")
                textFormat: Text.PlainText
                font: MorviTypography.body
                color: MorviColors.secondaryLabel
            }
        }
    }

    MorviPrimaryButton {
        id: quitButton
        objectName: "configurationQuit"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        title: qsTr("Quit")
        focus: true
        onClicked: window.close()
    }
    Shortcut {
        sequences: ["Esc", "Ctrl+Q"]
        onActivated: window.close()
    }
}
