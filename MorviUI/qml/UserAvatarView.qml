import QtQuick
import MorviUI

// A user's avatar as a circle of exactly `size`: bytes just picked on this device when they
// decode, else the avatar address, else the placeholder symbol (also while loading and after a
// failure). No cache: a changed avatar shows at once.
Item {
    id: root

    property var avatarUrl
    property var previewData
    property real size: 36
    property string placeholderSystemName: "person.crop.circle.fill"
    readonly property int sourceKind: choice.kind

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    AvatarSource {
        id: choice
        avatarUrl: root.avatarUrl
        previewData: root.previewData
    }

    SymbolIcon {
        objectName: "avatarPlaceholder"
        visible: !picture.ready
        anchors.fill: parent
        anchors.margins: root.size * 0.08
        name: root.placeholderSystemName
        color: MorviColors.secondaryLabel
    }

    MorviImage {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        cached: false
        fadeDuration: 0
        fillMode: MorviImageItem.PreserveAspectCrop
        radius: root.size / 2
        // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
        // to this QSize property.
        sourceSize: Qt.size(Math.ceil(root.size * Screen.devicePixelRatio), Math.ceil(root.size * Screen.devicePixelRatio)) // qmllint disable
        source: choice.url
        encodedData: choice.previewBytes
    }
}
