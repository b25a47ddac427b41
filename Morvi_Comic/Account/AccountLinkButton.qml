import QtQuick
import QtQuick.Templates as T
import MorviUI

// A text button in the accent colour (the account screens' links): lighter, with the pointing
// hand, under the pointer, as a link is on the desktop.
T.AbstractButton {
    id: control
    property color textColor: MorviColors.accent

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(30, implicitContentHeight + topPadding + bottomPadding)
    padding: 4
    font: MorviTypography.subheadline
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    Accessible.role: Accessible.Button
    Accessible.name: text
    // A screen reader's press does what a click does (Qt's own press action does nothing).
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.textColor
        opacity: control.down ? 0.5 : control.hovered ? 0.75 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
