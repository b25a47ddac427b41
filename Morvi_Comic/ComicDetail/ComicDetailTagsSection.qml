import QtQuick
import MorviUI
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The comic's tags as outlined chips that wrap onto as many rows as the width needs; nothing at
// all without tags.
Column {
    id: root
    // Each item {kind, title}, as comicDetailTagItems makes them.
    property var items: []
    signal selectTag(string title)

    visible: items.length > 0
    spacing: 12

    SectionTitle {
        x: 16
        width: root.width - 32
        text: qsTr("Tags")
    }
    WrappingFlowLayout {
        objectName: "tagFlow"
        x: 16
        width: root.width - 32
        spacing: 8
        Repeater {
            model: root.items
            NameChip {
                required property var modelData
                objectName: "tagChip"
                name: modelData.title
                chipColor: MorviColors.secondaryLabel
                outlined: true
                onClicked: root.selectTag(modelData.title) // qmllint disable unqualified
            }
        }
    }
}
