import QtQuick
import QtQuick.Templates as T
import MorviUI

// A round button of the reader's bars: a 14-point symbol on translucent glass, 44 × 44. Dimmed
// to 0.3 when disabled.
T.AbstractButton {
    id: control

    property string symbol: ""

    implicitWidth: 44
    implicitHeight: 44
    // Reached by Tab; a click leaves the keys with the pages, which it does not read.
    focusPolicy: Qt.TabFocus
    opacity: control.enabled ? 1.0 : 0.3

    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            name: control.symbol
            size: 14
            color: "white"
        }
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0.12, 0.12, 0.12, control.down ? 0.9 : 0.7)
        border.width: control.visualFocus ? 2 : 0.5
        border.color: control.visualFocus ? MorviColors.accent : Qt.rgba(1, 1, 1, 0.15)
    }
}
