import QtQuick
import MorviUI
import MorviComic.Common

// One of a comment's latest replies inside its cell: a small avatar (the name's first character
// while there is no picture), name and time, at most three lines of text, and its reactions.
Item {
    id: root

    // One entry of the list model's "replies" role.
    required property var reply

    signal likeTapped(string commentId)
    signal tolimoTapped(string commentId)
    signal comicReferenceTapped(string code)

    objectName: "replyCell_" + root.reply.commentId

    /// The reply takes the keyboard if it is the one asked for; hands back its text, or null.
    function focusComment(id: string): Item {
        if (id !== root.reply.commentId)
            return null
        replyText.forceActiveFocus()
        return replyText
    }
    implicitHeight: Math.max(avatar.height, column.implicitHeight)

    Item {
        id: avatar
        width: 24
        height: 24
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.alpha(MorviColors.primary, 0.2)
        }
        Text {
            anchors.centerIn: parent
            text: GraphemeText.first(root.reply.displayName)
            textFormat: Text.PlainText
            font: MorviTypography.styled(MorviTypography.Caption2, Font.Bold)
            color: MorviColors.primary
        }
        UserAvatarView {
            anchors.fill: parent
            size: 24
            avatarUrl: root.reply.avatarUrl
            placeholderSystemName: ""
        }
    }

    Column {
        id: column
        x: avatar.width + 8
        width: root.width - x
        spacing: 4

        Row {
            width: parent.width
            spacing: 4
            Text {
                objectName: "replyName"
                width: Math.min(implicitWidth, parent.width - time.implicitWidth - 4)
                anchors.verticalCenter: parent.verticalCenter
                text: root.reply.displayName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: MorviTypography.styled(MorviTypography.Caption1, Font.DemiBold)
                color: MorviColors.label
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: time
                anchors.verticalCenter: parent.verticalCenter
                text: Localized.revision, Localized.commentTime(root.reply.createdAt)
                textFormat: Text.PlainText
                font: MorviTypography.caption2
                color: MorviColors.secondaryLabel
            }
        }
        CommentTextView {
            id: replyText
            objectName: "replyText"
            width: parent.width
            content: root.reply.content
            // One Tab stop a reply, as a comment: who wrote it, when, and what.
            tabStop: true
            spokenText: Localized.revision, Localized.format(QT_TR_NOOP("%1, %2: %3"),
                [root.reply.displayName, time.text, root.reply.content])
            lineLimit: 3
            font: MorviTypography.caption
            onComicReferenceTapped: code => root.comicReferenceTapped(code)
        }
        ReactionGroup {
            small: true
            author: root.reply.displayName
            isLiked: root.reply.isLiked
            likeCount: root.reply.likeCount
            isTolimo: root.reply.isTolimo
            tolimoCount: root.reply.tolimoCount
            busy: root.reply.reactionBusy
            onLikeTapped: root.likeTapped(root.reply.commentId)
            onTolimoTapped: root.tolimoTapped(root.reply.commentId)
        }
    }
}
