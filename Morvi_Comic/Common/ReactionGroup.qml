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

    signal likeTapped()
    signal tolimoTapped()

    readonly property color likedColor: MorviColors.dark ? "#ff375f" : "#d30f45"
    readonly property color tolimoColor: MorviColors.dark ? "#ff9f0a" : "#c93400"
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
            isOn: root.isLiked
            onColor: root.likedColor
            symbol: root.isLiked ? "heart.fill" : "heart"
            count: root.likeCount
            Accessible.name: qsTr("Like")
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
            isOn: root.isTolimo
            onColor: root.tolimoColor
            emoji: "🤔"
            count: root.tolimoCount
            Accessible.name: qsTr("Hmm")
            onClicked: root.tolimoTapped()
        }
    }

    component Reaction: T.AbstractButton {
        id: button
        property bool isOn: false
        property color onColor
        property string symbol: ""
        property string emoji: ""
        property var count: 0
        readonly property color tint: button.isOn ? button.onColor : MorviColors.secondaryLabel

        enabled: root.interactive && !root.busy
        focusPolicy: root.interactive ? Qt.StrongFocus : Qt.NoFocus
        checkable: false
        leftPadding: root.small ? 8 : 10
        rightPadding: leftPadding
        topPadding: root.small ? 4 : 0
        bottomPadding: topPadding
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: root.small ? implicitContentHeight + topPadding + bottomPadding : 28

        Accessible.role: root.interactive ? Accessible.Button : Accessible.StaticText
        Accessible.checkable: root.interactive
        Accessible.checked: button.isOn
        Accessible.description: countText.text
        Accessible.onPressAction: button.clicked()
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()

        contentItem: Row {
            spacing: root.small ? 3 : 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0
                name: button.symbol.length > 0 ? button.symbol : "heart"
                size: root.labelFont.pixelSize
                color: button.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.emoji.length > 0
                text: button.emoji
                textFormat: Text.PlainText
                font: root.labelFont
            }
            Text {
                id: countText
                anchors.verticalCenter: parent.verticalCenter
                text: Localized.revision, Localized.format("%1", [button.count])
                textFormat: Text.PlainText
                font: root.small ? root.labelFont : MorviTypography.styled(MorviTypography.Caption1, Font.Medium)
                color: button.tint
            }
        }
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: button.visualFocus ? 2 : 0
            border.color: MorviColors.accent
        }
    }
}
