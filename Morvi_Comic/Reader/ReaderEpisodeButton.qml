import QtQuick
import QtQuick.Templates as T
import MorviUI

// A button of the strip's footer: symbol and text in white on the primary colour.
T.AbstractButton {
    id: control

    property string symbol: ""

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 20
    font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: buttonContent
    Item {
        id: buttonContent
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.symbol
                size: control.font.pixelSize
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: "white"
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: MorviColors.primary
        opacity: control.down ? 0.6 : 0.8
        border.width: control.visualFocus ? 2 : 0
        border.color: "white"
    }
}
