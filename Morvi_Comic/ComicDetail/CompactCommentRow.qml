import QtQuick
import MorviUI
import MorviComic.Common

// One of the latest comments in the page's preview: the author and the text, at most three lines,
// its comic codes opening the linked comic, and the comment's like and reaction counts. The counts
// are shown only: liking happens on the comments screen, whose list decides and sends each tap.
Row {
    id: root
    property string displayName: ""
    property string avatarUrl: ""
    property string content: ""
    property bool isLiked: false
    property var totalLikes: 0
    property bool isTolimo: false
    property var totalTolimo: 0

    signal comicReferenceTapped(string code)

    spacing: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: root.displayName + ": " + root.content

    UserAvatarView {
        avatarUrl: root.avatarUrl
        size: 28
    }
    Column {
        width: root.width - 38
        spacing: 2
        Text {
            width: parent.width
            text: root.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: MorviTypography.styled(MorviTypography.Caption1, Font.DemiBold)
            color: MorviColors.label
        }
        CommentTextView {
            objectName: "compactCommentText"
            width: parent.width
            content: root.content
            lineLimit: 3
            onComicReferenceTapped: code => root.comicReferenceTapped(code)
        }
        Row {
            objectName: "compactCommentCounts"
            spacing: 12
            topPadding: 2
            Row {
                spacing: 4
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.isLiked ? "heart.fill" : "heart"
                    size: MorviTypography.caption.pixelSize
                    color: root.isLiked ? (MorviColors.dark ? "#ff375f" : "#d30f45") : MorviColors.secondaryLabel
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Localized.revision, Localized.format("%1", [root.totalLikes])
                    textFormat: Text.PlainText
                    font: MorviTypography.caption
                    color: MorviColors.secondaryLabel
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "🤔 " + (Localized.revision, Localized.format("%1", [root.totalTolimo]))
                textFormat: Text.PlainText
                font: MorviTypography.caption
                color: root.isTolimo ? (MorviColors.dark ? "#ff9f0a" : "#c93400") : MorviColors.secondaryLabel
            }
        }
    }
}
