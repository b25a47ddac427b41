import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common

// A comment's like and second reaction side by side on glass. What they show comes from the list's
// view model (it decides each tap and puts a failed one back); a tap only asks it. `small` is the
// reply cells' size; without `interactive` (the comic page's preview) they only show the counts.
Item {
    id: root

    property bool isLiked: false
    property var likeCount: 0
    property bool isTolimo: false
    property var tolimoCount: 0
    property bool busy: false
    property bool small: false
    property bool interactive: true
    /// Who wrote the comment the reactions are given to: a reader on a reaction hears whose
    /// comment it answers and its count ("Like Kai's comment, 3"), since a Tab stop names only
    /// itself. Empty: the reaction's own name, with its count said after it.
    property string author: ""

    signal likeTapped()
    signal tolimoTapped()

    readonly property color likedColor: MorviColors.pink
    readonly property color tolimoColor: MorviColors.orange
    readonly property font labelFont: root.small ? MorviTypography.caption2 : MorviTypography.caption

    implicitWidth: row.implicitWidth
    implicitHeight: root.small ? row.implicitHeight : 28

    MorviGlassBackground {
        anchors.fill: parent
        cornerRadius: root.small ? 10 : 14
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter

        Reaction {
            objectName: "likeButton"
            small: root.small
            interactive: root.interactive
            busy: root.busy
            labelFont: root.labelFont
            isOn: root.isLiked
            activeColor: root.likedColor
            symbol: root.isLiked ? "heart.fill" : "heart"
            count: root.likeCount
            nameHoldsCount: root.author.length > 0
            spokenName: root.author.length > 0
                ? (Localized.revision, Localized.format(QT_TR_NOOP("Like %1's comment, %2"), [root.author, root.likeCount]))
                : qsTr("Like")
            onClicked: root.likeTapped()
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: root.small ? 10 : 14
            color: MorviColors.separator
        }
        Reaction {
            objectName: "tolimoButton"
            small: root.small
            interactive: root.interactive
            busy: root.busy
            labelFont: root.labelFont
            isOn: root.isTolimo
            activeColor: root.tolimoColor
            emoji: "🤔"
            count: root.tolimoCount
            nameHoldsCount: root.author.length > 0
            spokenName: root.author.length > 0
                ? (Localized.revision, Localized.format(QT_TR_NOOP("Hmm at %1's comment, %2"), [root.author, root.tolimoCount]))
                : qsTr("Hmm")
            onClicked: root.tolimoTapped()
        }
    }

    component Reaction: T.AbstractButton {
        id: button
        property bool isOn: false
        property color activeColor
        // The group's size and state: an inline component does not see the group's own ids.
        property bool small: false
        property bool interactive: true
        property bool busy: false
        property font labelFont
        property string symbol: ""
        property string emoji: ""
        property var count: 0
        // The name a reader hears; one that holds the count has it not said again after it.
        property string spokenName: ""
        property bool nameHoldsCount: false
        readonly property color tint: button.isOn ? button.activeColor : MorviColors.secondaryLabel

        enabled: button.interactive && !button.busy
        focusPolicy: button.interactive ? Qt.StrongFocus : Qt.NoFocus
        checkable: false
        leftPadding: button.small ? 8 : 10
        rightPadding: leftPadding
        topPadding: button.small ? 4 : 0
        bottomPadding: topPadding
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: button.small ? implicitContentHeight + topPadding + bottomPadding : 28

        Accessible.role: button.interactive ? Accessible.Button : Accessible.StaticText
        Accessible.name: button.spokenName
        Accessible.description: button.nameHoldsCount ? "" : countText.text
        Accessible.onPressAction: button.clicked()
        // A reader hears a reaction it can give as checked while given, and hears it change;
        // one it can only read stays a text.
        Component.onCompleted: if (button.interactive) AccessibleAnnouncer.describeChoice(button, AccessibleAnnouncer.Toggle, "isOn")
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()

        // Built beside the button and handed over: an id inside the deferred contentItem would make
        // it immediate anyway.
        contentItem: reactionContent
        Row {
            id: reactionContent
            spacing: button.small ? 3 : 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0
                name: button.symbol.length > 0 ? button.symbol : "heart"
                size: button.labelFont.pixelSize
                color: button.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.emoji.length > 0
                text: button.emoji
                textFormat: Text.PlainText
                font: button.labelFont
            }
            Text {
                id: countText
                anchors.verticalCenter: parent.verticalCenter
                text: Localized.revision, Localized.format("%1", [button.count])
                textFormat: Text.PlainText
                font: button.small ? button.labelFont : MorviTypography.styled(MorviTypography.Caption1, Font.Medium)
                color: button.tint
            }
        }
        background: MorviButtonGround {
            owner: button
            radius: height / 2
        }
    }
}
