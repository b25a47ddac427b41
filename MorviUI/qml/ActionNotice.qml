import QtQuick
import QtQuick.Templates as T
import MorviUI

// The one way a screen says that an action of the reader failed (a like, a bookmark, a folder, a
// comment): a short notice at the bottom of the screen. The text comes from the view model
// (`actionError`), already in the app's language; the notice shows while it is not empty, is
// announced to screen readers as an alert, and asks to be dismissed by itself after a few
// seconds, by Escape or by its close button. The screen then clears the view model's text:
//
//     ActionNotice {
//         text: viewModel.actionError
//         onDismissed: viewModel.dismissActionError()
//     }
//
// A notice may offer one action (`actionText`, e.g. "Check again"): it then stays until the
// action is taken or the notice dismissed, since an offer that leaves by itself cannot be taken
// in time by everyone.
Rectangle {
    id: root
    objectName: "actionNotice"

    property string text: ""
    /// How long the notice stays by itself, in milliseconds.
    property int duration: 5000
    /// The name of the notice's one action; "" for none.
    property string actionText: ""
    signal dismissed()
    signal actionTriggered()

    readonly property bool shown: text.length > 0

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 32, 560)
    implicitHeight: Math.max(52, row.implicitHeight + 24)
    z: 1000
    visible: shown
    radius: 14
    color: MorviColors.secondaryBackground
    border.width: 1
    border.color: MorviColors.separator

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    // Each new text is spoken and starts the time again.
    onTextChanged: {
        // Read the text itself: `shown` may not have followed it yet.
        if (root.text.length === 0)
            return
        timer.restart()
        announcer.announce()
    }

    AlertAnnouncer {
        id: announcer
        target: root
    }

    Timer {
        id: timer
        interval: root.duration
        running: root.shown && root.actionText.length === 0
        onTriggered: root.dismissed()
    }

    Shortcut {
        sequence: "Esc"
        // Only the notice of the page on screen (a page under another keeps its own hidden).
        enabled: root.shown && root.visible
        onActivated: root.dismissed()
    }

    // Taps on the notice stay on it rather than reaching what lies under it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12

        SymbolIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.circle.fill"
            size: 20
            color: MorviColors.error
        }
        // The text, and under it the notice's action when it offers one: beside the text it
        // would leave a narrow window only a few words per line.
        Column {
            id: body
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - icon.width - closeButton.width - 2 * row.spacing
            spacing: 2

            Text {
                id: message
                objectName: "actionNoticeText"
                width: body.width
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                // A notice that waits for its action may say a little more.
                maximumLineCount: root.actionText.length > 0 ? 5 : 3
                elide: Text.ElideRight
                font: MorviTypography.subheadline
                color: MorviColors.label
            }
            MorviTextButton {
                id: actionButton
                objectName: "actionNoticeAction"
                visible: root.actionText.length > 0
                // Lined up with the text (the kit's button pads it by 12), its frame reaching
                // into the margin.
                x: -actionButton.leftPadding
                width: Math.min(actionButton.implicitWidth, body.width + actionButton.leftPadding)
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.DemiBold)
                text: root.actionText
                onClicked: root.actionTriggered()
            }
        }
        T.AbstractButton {
            id: closeButton
            objectName: "actionNoticeClose"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 36
            implicitHeight: 36
            focusPolicy: Qt.StrongFocus
            text: qsTr("Dismiss")
            onClicked: root.dismissed()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: clicked()
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 14
                    color: MorviColors.secondaryLabel
                }
            }
            background: Rectangle {
                radius: 18
                color: closeButton.down ? MorviColors.systemGray5 : "transparent"
                border.width: closeButton.visualFocus ? 2 : 0
                border.color: MorviColors.accent
            }
        }
    }
}
