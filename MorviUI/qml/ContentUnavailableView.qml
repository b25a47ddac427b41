import QtQuick
import MorviUI

// The platform's "content unavailable" layout: a large symbol, a title, a description and optional
// actions, stacked and centred in whatever the view fills.
Item {
    id: root
    property string titleText: ""
    property string descriptionText: ""
    property string symbolName: ""
    // Buttons or other controls placed under the description.
    default property alias actions: actionRow.data
    /// Where a reader is put to hear that there is nothing here.
    readonly property Item titleItem: titleLabel

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 64

    Column {
        id: column
        objectName: "contentColumn"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(root.width - 64, 400))
        spacing: 8

        SymbolIcon {
            objectName: "symbol"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.symbolName.length > 0
            name: root.symbolName
            size: 46
            color: MorviColors.secondaryLabel
        }
        Item { width: 1; height: 4; visible: root.symbolName.length > 0 }
        Text {
            id: titleLabel
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: text.length > 0
            text: root.titleText
            textFormat: Text.PlainText
            font: MorviTypography.styled(MorviTypography.Title2, Font.Bold)
            color: MorviColors.label
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "description"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: text.length > 0
            text: root.descriptionText
            textFormat: Text.PlainText
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }
        Item { width: 1; height: 8; visible: actionRow.children.length > 0 }
        Row {
            id: actionRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
        }
    }
}
