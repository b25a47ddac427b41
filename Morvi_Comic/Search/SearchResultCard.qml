import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic.Search
import MorviComic.Common

// One result: the cover, the title (two lines at most), the authors, the category and tag chips
// and the reads, bookmarks and likes in the device's compact notation.
T.AbstractButton {
    id: root
    property string title: ""
    property var authors: []
    property string thumbnailUrl: ""
    property var categories: []
    property var tags: []
    property var totalReads: 0
    property var totalBookmarks: 0
    property var totalLikes: 0

    readonly property string authorsText: root.authors.join(", ")

    implicitHeight: Math.max(112, column.implicitHeight) + 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: Localized.format("%1 by %2", [root.title, root.authorsText])
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        color: root.pressed ? MorviColors.systemGray6 : "transparent"
        MorviHoverTint {
            objectName: "rowHover"
            radius: parent.radius
        }
        radius: 12
        border.width: root.visualFocus ? 2 : 0
        border.color: MorviColors.accent
    }

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: cardContent
    Item {
        id: cardContent
        // Flush with the column the results sit in, under the header's edge.
        ComicCoverImage {
            id: cover
            objectName: "resultCover"
            x: 0
            y: 8
            width: 80
            height: 112
            url: root.thumbnailUrl
        }
        Column {
            id: column
            x: cover.x + cover.width + 12
            y: 8
            width: root.width - x
            spacing: 4
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                font: MorviTypography.headline
                color: MorviColors.label
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                visible: root.authors.length > 0
                width: parent.width
                text: root.authorsText
                textFormat: Text.PlainText
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ComicListMetadataBadgeRow {
                width: parent.width
                onTapped: root.clicked()
                items: Localized.badgeItems(root.categories, root.tags)
            }
            Item { width: 1; height: 4 }
            Row {
                spacing: 12
                Repeater {
                    model: [
                        { symbol: "eye", value: root.totalReads },
                        { symbol: "bookmark", value: root.totalBookmarks },
                        { symbol: "heart", value: root.totalLikes }
                    ]
                    delegate: Row {
                        id: stat
                        required property var modelData
                        spacing: 3
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: stat.modelData.symbol
                            size: 11
                            color: MorviColors.secondaryLabel
                        }
                        Text {
                            text: Localized.compactNumber(stat.modelData.value)
                            textFormat: Text.PlainText
                            font: MorviTypography.caption2
                            color: MorviColors.secondaryLabel
                        }
                    }
                }
            }
        }
    }
}
