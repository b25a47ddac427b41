import QtQuick
import MorviUI
import MorviComic.Common

// The comic's languages by name, one per line; nothing at all without any.
Column {
    id: root
    property var names: []
    /// The codes the names stand for: a reader hears each in words, never a code spelled out.
    property var codes: []

    visible: names.length > 0
    spacing: 12

    SectionTitle {
        x: 16
        width: root.width - 32
        text: qsTr("Languages")
    }
    // One Tab stop for the list, read with the comic's other facts, each language named in the
    // reader's language.
    Item {
        objectName: "languageList"
        x: 16
        width: root.width - 32
        height: lines.height
        activeFocusOnTab: root.visible
        Accessible.role: Accessible.StaticText
        Accessible.name: Localized.revision, qsTr("Languages: %1").arg(Localized.spokenLanguages(root.codes, qsTr(", ")))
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
