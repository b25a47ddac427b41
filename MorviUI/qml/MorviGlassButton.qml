import QtQuick
import MorviUI
import QtQuick.Templates as T

// A button in the glass button style: white text on the tint while enabled, the secondary label
// colour on grey when disabled. An optional symbol sits before the text.
T.AbstractButton {
    id: control
    property color tint: MorviColors.primaryFill
    property string symbol: ""

    implicitWidth: Math.max(44, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 44
    leftPadding: 18
    rightPadding: 18
    font: MorviTypography.styled(MorviTypography.Body, Font.DemiBold)

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    // Enter and Return press a focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.Button
    Accessible.name: text
    // A screen reader's press does what a click does (Qt's own press action does nothing).
    Accessible.onPressAction: if (enabled) clicked()

    // Built beside the button and handed over: ids inside the deferred contentItem would make it
    // immediate anyway.
    contentItem: content
    Item {
        id: content
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.symbol.length > 0
                name: control.symbol
                size: control.font.pixelSize
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.enabled ? "white" : MorviColors.secondaryLabel
            }
        }
    }
    background: MorviGlassButtonBackground {
        tint: control.tint
        pressed: control.down
        hovered: control.hovered
        active: control.enabled
        focused: control.visualFocus
    }
}
