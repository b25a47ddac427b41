import QtQuick
import MorviUI

// A comic's cover filling a frame the caller sizes (width, height), with rounded corners and a
// faint border. A grey shimmering block stands in until the picture is there, and stays when the
// address is empty, does not parse or fails to load; when the picture's host was refused (for its
// certificate, or for plain http from elsewhere than this machine), the block says what was wrong.
Item {
    id: root

    // The cover's address as the service sends it (thumbnailUrl).
    property string url: ""
    readonly property bool loaded: picture.ready

    // Its corners; a card that rounds more than a cover passes its own.
    property real radius: 12

    MorviImage {
        id: picture
        anchors.fill: parent
        // Asked for only once the frame has a size, so the first download is already the right one.
        source: root.width > 0 && root.height > 0 ? root.url : ""
        // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
        // to this QSize property.
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), // qmllint disable
                            Math.ceil(root.height * Screen.devicePixelRatio))
        fillMode: MorviImageItem.PreserveAspectCrop
        radius: root.radius
        placeholder: Component {
            Shimmer {
                objectName: "coverPlaceholder"
                radius: root.radius // qmllint disable unqualified
                Rectangle {
                    anchors.fill: parent
                    radius: root.radius // qmllint disable unqualified
                    color: MorviColors.systemGray5
                }
            }
        }
    }

    Text {
        objectName: "coverRefusal"
        anchors.fill: parent
        anchors.margins: 6
        visible: picture.refusal !== ""
        text: picture.refusal !== "" ? qsTranslate("Morvi", picture.refusal) : ""
        textFormat: Text.PlainText
        font: MorviTypography.caption2
        color: MorviColors.secondaryLabel
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.15)
    }
}
