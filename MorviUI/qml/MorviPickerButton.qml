import QtQuick
import QtQuick.Templates as T
import MorviUI

// The kit's trigger for a choice of one from a list that opens a menu (a list's sort order): the
// choice in use as text with a chevron after it, exactly as the kit's drop-down list shows itself
// in a row or a bar, so every single choice in the app is offered by one look rather than by an
// icon here and a field there. It answers the pointer and shows keyboard focus as the kit's
// buttons do; its owner names it (`Accessible.name`) and opens the menu on `clicked`, and a screen
// reader hears the choice in use as its description.
T.AbstractButton {
    id: control

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 44
    leftPadding: 8
    rightPadding: 8
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font: MorviTypography.body

    Accessible.role: Accessible.ButtonMenu
    Accessible.description: control.text
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Row {
        spacing: 6
        Text {
            objectName: "pickerText"
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.enabled ? MorviColors.label : MorviColors.secondaryLabel
            Accessible.ignored: true
        }
        SymbolIcon {
            objectName: "pickerChevron"
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 13
            color: MorviColors.secondaryLabel
        }
    }

    background: Rectangle {
        radius: 10
        color: control.down ? MorviColors.systemGray5 : control.hovered ? MorviColors.disabledFill : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: MorviColors.accent
    }
}
