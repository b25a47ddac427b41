import QtQuick
import MorviUI

// One statistic: a symbol, the number in compact form and a caption under it, centred on one
// axis in a column at least 64 points wide, so neighbouring statistics line up whatever their
// numbers and captions.
Item {
    id: root
    property string icon: ""
    property var value: 0
    property string label: ""      // already translated
    property string valueText: ""  // the number as the page formats it
    property color color: MorviColors.accent

    implicitWidth: Math.max(64, column.implicitWidth)
    implicitHeight: column.implicitHeight
    width: implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.valueText + " " + root.label
    // Read by Tab with the comic's other facts: a reader tabbing on from Read skipped them.
    activeFocusOnTab: visible
    MorviFocusRing {}

    Column {
        id: column
        width: root.width
        spacing: 4

        SymbolIcon {
            objectName: "statIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 16
            height: 16
            name: root.icon
            size: 16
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
            objectName: "statLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            textFormat: Text.PlainText
            font: MorviTypography.caption2
            color: MorviColors.secondaryLabel
        }
    }
}
