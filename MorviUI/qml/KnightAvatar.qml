import QtQuick
import MorviUI

// An uploader's round avatar of a given side: the picture at the avatar address when it is a
// loadable web address, else a tinted circle with the first character of the display name (0.4 of
// the side, bold). A picture that fails to download does not switch to the letter.
Item {
    id: root
    property string avatarUrl: ""
    property string displayName: ""
    property real side: 44

    implicitWidth: side
    implicitHeight: side
    width: side
    height: side
    Accessible.ignored: true

    AvatarSource {
        id: source
        avatarUrl: root.avatarUrl
    }

    MorviImage {
        objectName: "knightAvatarImage"
        anchors.fill: parent
        visible: source.kind === AvatarSource.Remote
        source: visible ? source.url : ""
        // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
        // to this QSize property.
        sourceSize: Qt.size(Math.ceil(root.side * Screen.devicePixelRatio), Math.ceil(root.side * Screen.devicePixelRatio)) // qmllint disable
        fillMode: MorviImageItem.PreserveAspectCrop
        radius: root.side / 2
    }

    Rectangle {
        objectName: "knightAvatarPlaceholder"
        anchors.fill: parent
        visible: source.kind !== AvatarSource.Remote
        radius: width / 2
        color: Qt.rgba(MorviColors.accent.r, MorviColors.accent.g, MorviColors.accent.b, 0.2)

        Text {
            objectName: "knightAvatarInitial"
            anchors.centerIn: parent
            text: GraphemeText.first(root.displayName)
            textFormat: Text.PlainText
            font: MorviTypography.system(Math.max(1, root.side * 0.4), Font.Bold)
            color: MorviColors.accent
        }
    }
}
