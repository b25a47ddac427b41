import QtQuick
import QtQuick.Templates as T
import MorviUI

// The header of a destination's root page, measured the same on every tab so that switching tabs
// moves nothing: the large title (the page's heading) at the content's margin, centred in a line of
// fixed height from the page's top; the destination's own controls at the trailing end; and, where
// the destination offers the profile, the reader's avatar at the trailing margin. On a wide window
// both ends keep to the content's readable column, not to the window's edges.
Item {
    id: root

    property string title: ""
    /// Where the page's header is found by name.
    property string titleName: "navigationTitle"
    /// From either edge to the title's start and the avatar's (or the last control's) end: the
    /// readable column's text edge by default; a page whose column is laid out otherwise (beside a
    /// panel) gives its own.
    property real margin: MorviLayout.columnMargin(root.width)
    property bool showsAvatar: false
    property var avatarUrl: undefined
    property var avatarPreviewData: undefined
    /// Controls placed before the avatar at the trailing end.
    default property alias trailing: trailingRow.data
    readonly property Item titleItem: titleText
    readonly property Item avatarButton: avatar

    signal avatarTapped()

    implicitWidth: 320
    implicitHeight: MorviLayout.headerHeight
    height: implicitHeight

    Text {
        id: titleText
        objectName: root.titleName
        anchors.left: parent.left
        anchors.leftMargin: root.margin
        anchors.right: trailingRow.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: MorviTypography.largeTitle
        color: MorviColors.label
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Row {
        id: trailingRow
        objectName: "headerTrailing"
        anchors.right: avatar.visible ? avatar.left : parent.right
        anchors.rightMargin: avatar.visible ? 4 : root.margin
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }

    // A 44-point target around the avatar, whose own edge sits at the page's margin.
    T.AbstractButton {
        id: avatar
        objectName: "profileButton"
        visible: root.showsAvatar
        anchors.right: parent.right
        anchors.rightMargin: root.margin - (avatar.width - MorviLayout.avatarSize) / 2
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 44
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Profile")
        Accessible.onPressAction: avatar.clicked()
        Keys.onReturnPressed: avatar.clicked()
        Keys.onEnterPressed: avatar.clicked()
        Keys.onSpacePressed: avatar.clicked()
        onClicked: root.avatarTapped()
        contentItem: Item {
            UserAvatarView {
                objectName: "headerAvatar"
                anchors.centerIn: parent
                size: MorviLayout.avatarSize
                avatarUrl: root.avatarUrl
                previewData: root.avatarPreviewData
                placeholderSystemName: "person.crop.circle.fill"
            }
        }
        background: Rectangle {
            radius: 22
            color: "transparent"
            border.width: avatar.visualFocus ? 2 : 0
            border.color: MorviColors.accent
        }
    }
}
