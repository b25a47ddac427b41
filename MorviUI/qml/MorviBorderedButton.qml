import QtQuick
import MorviUI
import QtQuick.Templates as T

// The platform's bordered button: a light wash of the tint behind tinted text, a little deeper
// under the pointer and deeper still while pressed.
T.AbstractButton {
    id: control
    property color tint: MorviColors.accent

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 34
    leftPadding: 14
    rightPadding: 14
    font: MorviTypography.callout

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    // Enter and Return press a focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: text
    // A screen reader's press does what a click does (Qt's own press action does nothing).
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? control.tint : MorviColors.tertiaryLabel
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        opacity: control.down ? 0.6 : 1
    }
    background: Rectangle {
        radius: 8
        border.width: control.visualFocus ? 2 : 0
        border.color: control.tint
        color: control.enabled ? Qt.rgba(control.tint.r, control.tint.g, control.tint.b, control.down ? 0.24 : control.hovered ? 0.2 : 0.15)
                               : MorviColors.disabledFill
    }
}
