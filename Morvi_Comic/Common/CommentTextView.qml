import QtQuick
import MorviUI
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The words of a comment or reply as written, with each short comic code a link that opens the
// comic in the app. The text is escaped before the links are added (CommentText.markup), so a tag
// or an image in a comment shows as written and nothing is fetched. Give it a width; it wraps
// within it and grows in height, cut after `lineLimit` lines when that is above 0.
//
// A link is taken only in our own form (CommentText.comicCode); a keyboard or screen reader user
// reaches each code through its own focusable link after the text.
Text {
    id: root

    property string content: ""
    property int lineLimit: 0
    /// A Tab stop of its own, read as `spokenText`: in a list of comments each is one stop that
    /// says who wrote it, when and what, where the words alone named no one.
    property bool tabStop: false
    property string spokenText: root.content

    signal comicReferenceTapped(string code)

    readonly property var codeLinks: CommentText.links(root.content)

    text: CommentText.markup(root.content)
    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    maximumLineCount: root.lineLimit > 0 ? root.lineLimit : 2147483647
    elide: root.lineLimit > 0 ? Text.ElideRight : Text.ElideNone
    color: MorviColors.label
    linkColor: MorviColors.primary
    font: MorviTypography.subheadline

    activeFocusOnTab: root.tabStop
    Accessible.role: Accessible.StaticText
    Accessible.name: root.spokenText

    function open(link) {
        const code = CommentText.comicCode(link)
        if (code.length > 0)
            root.comicReferenceTapped(code)
    }
    onLinkActivated: link => root.open(link)

    HoverHandler {
        cursorShape: root.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    // One link per code for the keyboard and screen readers; a ring shows where focus is.
    Repeater {
        model: root.codeLinks
        Item {
            id: keyLink
            required property var modelData
            required property int index
            objectName: "commentLink_" + index
            width: 0
            height: 0
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: keyLink.modelData.text
            Accessible.onPressAction: root.comicReferenceTapped(keyLink.modelData.code) // qmllint disable unqualified
            Keys.onReturnPressed: root.comicReferenceTapped(keyLink.modelData.code) // qmllint disable unqualified
            Keys.onEnterPressed: root.comicReferenceTapped(keyLink.modelData.code) // qmllint disable unqualified
            Keys.onSpacePressed: root.comicReferenceTapped(keyLink.modelData.code) // qmllint disable unqualified
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: MorviColors.accent
        visible: {
            if (root.activeFocus)
                return true
            for (let i = 0; i < root.children.length; ++i) {
                if (root.children[i].activeFocus)
                    return true
            }
            return false
        }
    }
}
