import QtQuick
import MorviUI

// One of the latest comments in the page's preview: the author and the text, at most three lines.
Row {
    id: root
    property string displayName: ""
    property string avatarUrl: ""
    property string content: ""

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
        Text {
            width: parent.width
            text: root.content
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: MorviTypography.subheadline
            color: MorviColors.label
        }
    }
}
