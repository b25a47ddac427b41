import QtQuick
import QtQuick.Controls
import MorviUI

// The kit's dialog, for every alert, confirmation and small form: a rounded card centred over a
// dimmed window, its title a heading, an optional message, the caller's button box at its foot.
// Everything in it (the button box, a text field) takes the theme's colours from its palette, so
// it reads in the dark theme as in the light one. In the dark theme the card is raised (the
// grouped background with a hairline edge), since black on black shows no edge at all.
Dialog {
    id: dialog
    /// The text under the title; none when empty.
    property string message: ""
    /// The widest the card gets.
    property real maximumWidth: 320
    /// The message's object name, for finding it.
    property string messageName: "dialogMessage"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, dialog.maximumWidth) : dialog.maximumWidth
    modal: true
    closePolicy: Popup.CloseOnEscape
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 8

    readonly property color cardColor: MorviColors.dark ? MorviColors.secondaryBackground : MorviColors.background

    palette.window: dialog.cardColor
    palette.windowText: MorviColors.label
    palette.base: MorviColors.dark ? MorviColors.tertiaryBackground : MorviColors.systemGray6
    palette.text: MorviColors.label
    palette.placeholderText: MorviColors.secondaryLabel
    palette.button: "transparent"
    palette.buttonText: MorviColors.accent
    palette.highlight: MorviColors.accent
    palette.highlightedText: MorviColors.onAccent
    palette.mid: MorviColors.separator
    palette.dark: MorviColors.separator
    palette.light: MorviColors.systemGray5
    palette.midlight: MorviColors.systemGray5

    // A reader hears the dialog open by its title and message (a confirmation's question), with
    // the focus inside it, and comes back to what opened it when it closes.
    onAboutToShow: AccessibleAnnouncer.popupOpening(dialog)
    onOpened: AccessibleAnnouncer.popupOpened(dialog)
    onClosed: AccessibleAnnouncer.popupClosed(dialog)
    onTitleChanged: AccessibleAnnouncer.nameDialog(dialog, dialog.title)
    onMessageChanged: AccessibleAnnouncer.describeDialog(dialog, dialog.message)
    Component.onCompleted: {
        AccessibleAnnouncer.nameDialog(dialog, dialog.title)
        AccessibleAnnouncer.describeDialog(dialog, dialog.message)
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, MorviColors.dark ? 0.5 : 0.3)
    }

    background: Rectangle {
        objectName: "dialogBackground"
        radius: 14
        color: dialog.cardColor
        border.width: MorviColors.dark ? 1 : 0
        border.color: MorviColors.separator
    }

    // The title's width comes from the dialog's own, never from the header slot's size: a wrapping
    // text sized by the slot it decides the height of feeds back into itself.
    header: Item { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: titleText.visible ? titleText.implicitHeight : 0
        Text {
            id: titleText
            objectName: "dialogTitle"
            visible: dialog.title.length > 0
            width: dialog.width
            leftPadding: 20
            rightPadding: 20
            topPadding: 20
            bottomPadding: 4
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: MorviTypography.headline
            color: MorviColors.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    // The message, when there is one (announced as an alert: the title, then the message). A
    // dialog with a form of its own replaces the whole content.
    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
    // builds it as it completes either way; an item handed over would land in the popup's content.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: 280
        implicitHeight: messageText.visible ? messageText.implicitHeight : 0
        Text {
            id: messageText
            objectName: dialog.messageName
            width: dialog.availableWidth
            visible: dialog.message.length > 0
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: MorviTypography.body
            color: MorviColors.label
            Accessible.role: Accessible.AlertMessage
            Accessible.name: dialog.title.length > 0 ? dialog.title + ". " + dialog.message : dialog.message
        }
    }
}
