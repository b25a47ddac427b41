import QtQuick
import MorviUI

// The comic's languages by name, one per line; nothing at all without any.
Column {
    id: root
    property var names: []

    visible: names.length > 0
    spacing: 12

    SectionTitle {
        x: 16
        width: root.width - 32
        text: qsTr("Languages")
    }
    Column {
        x: 16
        width: root.width - 32
        spacing: 6
        Repeater {
            model: root.names
            Text {
                required property var modelData
                width: parent.width
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: MorviTypography.system(14, Font.Light)
                color: MorviColors.secondaryLabel
            }
        }
    }
}
