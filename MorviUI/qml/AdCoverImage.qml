import QtQuick
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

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
        // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
        // to this QSize property.
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), // qmllint disable
                            Math.ceil(root.height * Screen.devicePixelRatio))
        fillMode: MorviImageItem.FitUnlessClose
        radius: root._radius
        placeholder: Component {
            Rectangle {
                objectName: "adPicturePlaceholder"
                radius: root._radius // qmllint disable unqualified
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
