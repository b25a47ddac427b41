import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic

// One tab of the tab bar: the symbol over the title, in the brand colour when selected.
T.AbstractButton {
    id: control
    property string title: ""
    property string symbol: ""
    property bool selected: false
    readonly property color tint: selected ? MorviColors.primary : MorviColors.secondaryLabel

    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: selected

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 2
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: control.symbol
                size: 22
                color: control.tint
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.title
                textFormat: Text.PlainText
                font: MorviTypography.caption2
                color: control.tint
            }
        }
    }
    background: Item {}
}
