import QtQuick
import MorviUI

// One statistic: a symbol, the number in compact form and a caption under it.
Column {
    id: root
    property string icon: ""
    property var value: 0
    property string label: ""      // already translated
    property string valueText: ""  // the number as the page formats it
    property color color: MorviColors.accent

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: root.valueText + " " + root.label

    SymbolIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: root.icon
        size: 12
        color: root.color
    }
    Text {
        objectName: "statValue"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.valueText
        textFormat: Text.PlainText
        font: MorviTypography.styled(MorviTypography.Caption1, Font.DemiBold)
        color: MorviColors.label
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        textFormat: Text.PlainText
        font: MorviTypography.caption2
        color: MorviColors.secondaryLabel
    }
}
