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
    // One Tab stop for the list, read with the comic's other facts: the names as the page shows
    // them, in the reader's language.
    Item {
        objectName: "languageList"
        x: 16
        width: root.width - 32
        height: lines.height
        activeFocusOnTab: root.visible
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Languages: %1").arg(root.names.join(qsTr(", ")))
        MorviFocusRing {}

        Column {
            id: lines
            width: parent.width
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
}
