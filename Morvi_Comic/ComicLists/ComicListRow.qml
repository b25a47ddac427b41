import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common

// One comic of a list: the cover 80 by 113, then the title (two lines at most), the authors, the
// category and tag chips and, when there is one, the date line. The whole row is the button.
T.AbstractButton {
    id: root
    property string comicId: ""
    property string comicTitle: ""
    property string authorsText: ""
    property string thumbnailUrl: ""
    property var categories: []
    property var tags: []
    property string dateLine: ""
    /// The first row has no separator above it.
    property bool showsTopSeparator: true

    objectName: "comic_" + root.comicId
    implicitHeight: Math.max(113, details.implicitHeight) + 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.comicTitle
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        color: root.pressed ? MorviColors.systemGray6 : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: MorviColors.accent
        MorviHoverTint {
            objectName: "rowHover"
        }
        Rectangle {
            objectName: "topSeparator"
            visible: root.showsTopSeparator
            x: 108
            width: parent.width - x
            height: 1
            color: MorviColors.separator
        }
    }
    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: rowContent
    Item {
        id: rowContent
        ComicCoverImage {
            id: cover
            x: 16
            y: (parent.height - height) / 2
            width: 80
            height: 113
            url: root.thumbnailUrl
        }
        Column {
            id: details
            anchors.left: cover.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                width: parent.width
                text: root.comicTitle
                textFormat: Text.PlainText
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                color: MorviColors.label
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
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
            Text {
                objectName: "dateLine"
                visible: root.dateLine !== ""
                width: parent.width
                text: root.dateLine
                textFormat: Text.PlainText
                font: MorviTypography.caption2
                color: MorviColors.secondaryLabel
            }
        }
    }
}
