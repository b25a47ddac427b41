import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Repeater's
// delegate: Qt 6.8's qmllint asks for them there, and pragma ComponentBehavior: Bound, which
// would tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One top-level comment: avatar, name, handle and time, the text with its comic links, the
// reactions and a reply button, then the latest replies under "View all N replies" when there are
// more. The compact variant (three lines, no reply button, no replies) is what a preview shows.
// Every value comes from the list model's roles; the cell only reports taps.
Item {
    id: root

    required property string commentId
    required property string displayName
    required property string handle
    required property string avatarUrl
    required property string content
    required property string createdAt
    required property bool isLiked
    required property var likeCount
    required property bool isTolimo
    required property var tolimoCount
    required property bool reactionBusy
    required property string repliesLabel
    required property var replies
    property bool isCompact: false
    property bool canReply: true
    /// False where the reactions are only shown (the comic page's preview).
    property bool reactionsInteractive: true
    /// Said after the comment to a screen reader ("not confirmed yet"); "" for nothing.
    property string stateNote: ""

    signal likeTapped(string commentId)
    signal tolimoTapped(string commentId)
    signal replyTapped()
    signal comicReferenceTapped(string code)

    objectName: "commentCell_" + root.commentId

    /// The comment, or one of its replies shown here, takes the keyboard (the reader's own, just
    /// posted); hands back the item that took it, or null when neither is in this cell.
    function focusComment(id: string): Item {
        if (id === root.commentId) {
            commentText.forceActiveFocus()
            return commentText
        }
        for (let i = 0; i < replyCells.count; ++i) {
            const reply = replyCells.itemAt(i) as ReplyCell
            const focused = reply ? reply.focusComment(id) : null
            if (focused)
                return focused
        }
        return null
    }
    implicitHeight: Math.max(avatar.height, column.implicitHeight) + 16

    UserAvatarView {
        id: avatar
        x: 16
        y: 8
        size: 36
        avatarUrl: root.avatarUrl
        placeholderSystemName: "person.circle.fill"
    }

    Column {
        id: column
        x: avatar.x + avatar.width + 10
        y: 8
        width: root.width - x - 16
        spacing: 6

        Row {
            width: parent.width
            spacing: 6
            Text {
                objectName: "commentName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - handleText.width - time.implicitWidth - 12)
                text: root.displayName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.DemiBold)
                color: MorviColors.label
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: handleText
                objectName: "commentHandle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, parent.width / 3))
                text: root.handle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
            }
            Text {
                id: time
                objectName: "commentTime"
                anchors.verticalCenter: parent.verticalCenter
                text: Localized.revision, Localized.commentTime(root.createdAt)
                textFormat: Text.PlainText
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
            }
        }

        CommentTextView {
            id: commentText
            objectName: "commentText"
            width: parent.width
            content: root.content
            // Where the comments are listed, each is one Tab stop saying who wrote it, when, and
            // what (one still on its way included); the name and time above are not stops of
            // their own.
            tabStop: !root.isCompact
            spokenText: Localized.revision, Localized.format(QT_TR_NOOP("%1, %2: %3"),
                [root.displayName, time.text, root.content]) + (root.stateNote.length > 0 ? ", " + root.stateNote : "")
            lineLimit: root.isCompact ? 3 : 0
            onComicReferenceTapped: code => root.comicReferenceTapped(code)
        }
        // Shown in words at full strength rather than by dimming the comment, which took its
        // grey words under 4.5:1; a screen reader hears it with the comment's text.
        Text {
            objectName: "commentStateNote"
            visible: root.stateNote.length > 0
            width: parent.width
            text: qsTr("Not confirmed yet")
            textFormat: Text.PlainText
            font: MorviTypography.caption
            color: MorviColors.secondaryLabel
            Accessible.ignored: true
        }

        Row {
            topPadding: 2
            spacing: 8
            ReactionGroup {
                author: root.displayName
                isLiked: root.isLiked
                likeCount: root.likeCount
                isTolimo: root.isTolimo
                tolimoCount: root.tolimoCount
                busy: root.reactionBusy
                interactive: root.reactionsInteractive
                onLikeTapped: root.likeTapped(root.commentId)
                onTolimoTapped: root.tolimoTapped(root.commentId)
            }
            T.AbstractButton {
                id: replyButton
                objectName: "replyButton"
                visible: !root.isCompact && root.canReply
                width: 28
                height: 28
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: Localized.revision, Localized.format(QT_TR_NOOP("Reply to %1"), [root.displayName])
                Accessible.onPressAction: replyButton.clicked()
                Keys.onReturnPressed: replyButton.clicked()
                Keys.onEnterPressed: replyButton.clicked()
                onClicked: root.replyTapped()
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "arrowshape.turn.up.left"
                        size: MorviTypography.caption.pixelSize
                        color: MorviColors.secondaryLabel
                    }
                }
                background: MorviGlassBackground {
                    cornerRadius: 14
                    border.width: replyButton.visualFocus ? 2 : 1
                    border.color: replyButton.visualFocus ? MorviColors.accent : MorviColors.fieldStroke
                    MorviHoverTint {
                        radius: parent.radius
                        pressed: replyButton.down
                    }
                }
            }
        }

        Text {
            objectName: "repliesLabel"
            visible: !root.isCompact && root.repliesLabel.length > 0
            topPadding: 2
            text: root.repliesLabel
            textFormat: Text.PlainText
            font: MorviTypography.styled(MorviTypography.Caption1, Font.Medium)
            color: MorviColors.primary
        }

        Column {
            objectName: "replies"
            visible: !root.isCompact && root.replies.length > 0
            width: parent.width
            topPadding: 4
            spacing: 8
            Repeater {
                id: replyCells
                model: root.isCompact ? [] : root.replies
                ReplyCell {
                    required property var modelData
                    width: parent.width
                    reply: modelData
                    onLikeTapped: id => root.likeTapped(id) // qmllint disable unqualified
                    onTolimoTapped: id => root.tolimoTapped(id) // qmllint disable unqualified
                    onComicReferenceTapped: code => root.comicReferenceTapped(code) // qmllint disable unqualified
                }
            }
        }
    }
}
