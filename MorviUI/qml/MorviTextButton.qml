import QtQuick
import QtQuick.Controls
import MorviUI

// A plain text button (in a dialog's button box, or a sheet's header), drawn by the kit: its
// text in the accent (or `tint`, e.g. the error colour of a destructive action) on nothing, a
// faint fill under the pointer, a light one while pressed and a ring while it has the keyboard focus, so it reads the same in
// both themes. Qt lists a press action on its buttons that runs nothing, and names them only when
// accessibility was on as they were made; this one is named by its text, and a screen reader's
// press, Enter and Return do what a click does (in a button box, the box then accepts or rejects
// as the button's role says).
Button {
    id: button
    /// The text's colour while enabled.
    property color tint: MorviColors.accent
    /// Set in weight, as the button that does what the dialog or sheet is for; a Cancel beside it is not.
    property bool emphasised: true

    flat: true
    hoverEnabled: true
    font: MorviTypography.styled(MorviTypography.Body, button.emphasised ? Font.DemiBold : Font.Normal)
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.enabled ? button.tint : MorviColors.tertiaryLabel
        opacity: button.down ? 0.6 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 44
        implicitHeight: 44
        radius: 10
        color: button.down ? MorviColors.systemGray5 : button.hovered ? MorviColors.disabledFill : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: MorviColors.accent
    }

    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.onPressAction: if (button.enabled) button.clicked()
    Keys.onReturnPressed: if (button.enabled) button.clicked()
    Keys.onEnterPressed: if (button.enabled) button.clicked()
    // A focused button keeps Return and Enter from a window's shortcut (a dialog's default action):
    // Return on a focused Cancel cancels.
    Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
}
