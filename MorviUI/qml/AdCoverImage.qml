import QtQuick
import MorviUI

// An ad's still picture in the frame the caller gives it (the card's 120 × 170 by default),
// rounded, with a faint border. No cache. Art drawn for another shape is shown whole on a grey
// block rather than cut (its headline runs to the edges); art of nearly the frame's shape fills it.
// The grey block also shows while it loads and stays when the address is not a web address or the
// picture fails.
Item {
    id: root

    // A web address, or empty for the placeholder alone.
    property string url: ""
    readonly property bool loaded: picture.ready

    readonly property real _radius: 12

    implicitWidth: 120
    implicitHeight: 170

    Rectangle {
        anchors.fill: parent
        radius: root._radius
        color: MorviColors.systemGray5
        visible: picture.ready
    }

    MorviImage {
        id: picture
        objectName: "adPicture"
        anchors.fill: parent
        cached: false
        fadeDuration: 0
        source: root.width > 0 && root.height > 0 ? root.url : ""
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio),
                            Math.ceil(root.height * Screen.devicePixelRatio))
        fillMode: MorviImageItem.FitUnlessClose
        radius: root._radius
        placeholder: Component {
            Rectangle {
                objectName: "adPicturePlaceholder"
                radius: root._radius
                color: MorviColors.systemGray5
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root._radius
        color: "transparent"
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.15)
    }
}
