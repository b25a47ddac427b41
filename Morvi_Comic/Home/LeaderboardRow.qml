import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common

// One ranked comic: its rank in a fixed column, the cover, the title, the authors and the chips.
T.AbstractButton {
    id: root

    property int rank: 0
    property string title: ""
    property string authorsText: ""
    property string thumbnailUrl: ""
    property var categories: []
    property var tags: []
    readonly property string rankText: Localized.revision, Localized.format("%1", [root.rank])

    implicitHeight: Math.max(113, textColumn.implicitHeight) + 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    // Qt 6.4's qmllint types an array literal as QVariantList, without JavaScript's Array methods.
    Accessible.name: [rankText, title, authorsText].filter(t => t.length > 0).join(", ") // qmllint disable
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: rowContent
    Item {
        id: rowContent
        Text {
            id: rankLabel
            objectName: "rankText"
            x: 16
            width: 28
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: root.rankText
            textFormat: Text.PlainText
            font: MorviTypography.styled(MorviTypography.Title3, Font.Bold)
            color: MorviColors.label
        }
        ComicCoverImage {
            id: cover
            x: rankLabel.x + rankLabel.width + 12
            width: 80
            height: 113
            anchors.verticalCenter: parent.verticalCenter
            url: root.thumbnailUrl
        }
        Column {
            id: textColumn
            x: cover.x + cover.width + 12
            width: parent.width - x - 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                color: MorviColors.label
            }
            Text {
                width: parent.width
                text: root.authorsText
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
            }
            ComicListMetadataBadgeRow {
                width: parent.width
                onTapped: root.clicked()
                items: (Localized.revision, Localized.badgeItems(root.categories, root.tags))
            }
        }
    }
    background: Rectangle {
        color: root.down ? MorviColors.systemGray6 : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: MorviColors.accent
        MorviHoverTint {
            objectName: "rowHover"
        }
    }
}
