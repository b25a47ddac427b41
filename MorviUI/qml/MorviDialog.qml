import QtQuick
import QtQuick.Controls
import MorviUI

// The kit's dialog, for every alert, confirmation and small form: a rounded card centred over a
// dimmed window, its title a heading, an optional message, its buttons at its foot as the desktop
// lays them out: Cancel first, the action last at the trailing edge and emphasised (in the error
// colour when it destroys something). Return and Enter take the action while it can be taken (a
// focused button takes them itself), Escape cancels.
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
    /// The action button's text; no buttons at all while it is empty.
    property string actionText: ""
    /// The action removes or ends something: drawn in the error colour.
    property bool destructive: false
    /// Whether the action can be taken now (its button and Return follow).
    property bool canAccept: true
    /// False for an alert that is only acknowledged: the action alone, no Cancel.
    property bool cancellable: true
    /// The cancelling button's text, where "Cancel" would not say what it keeps.
    property string cancelText: qsTr("Cancel")
    /// The buttons' object names, for finding them.
    property string actionName: "dialogAction"
    property string cancelName: "dialogCancel"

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

    // Laid out by hand rather than by a button box: the box orders its buttons by the platform's
    // convention, which on Qt's default put Cancel after the action.
    footer: Item { // qmllint disable deferred-property-id
        visible: dialog.actionText.length > 0
        implicitWidth: buttonRow.implicitWidth + 24
        implicitHeight: visible ? buttonRow.implicitHeight + 16 : 0
        Row {
            id: buttonRow
            objectName: "dialogButtons"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 4
            spacing: 8
            MorviTextButton {
                objectName: dialog.cancelName
                visible: dialog.cancellable
                text: dialog.cancelText
                emphasised: false
                onClicked: dialog.reject()
            }
            MorviTextButton {
                objectName: dialog.actionName
                text: dialog.actionText
                enabled: dialog.canAccept
                tint: dialog.destructive ? MorviColors.error : MorviColors.accent
                onClicked: dialog.accept()
            }
        }
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened && dialog.actionText.length > 0 && dialog.canAccept
        onActivated: dialog.accept()
    }
}
