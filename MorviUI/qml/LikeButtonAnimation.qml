import QtQuick
import MorviUI

// Bounces its content once each time isLiked flips, in either direction; never when first shown
// and never when the same value is set again. (The platform's haptic tap has no desktop
// counterpart.)
Item {
    id: root
    property bool isLiked: false
    readonly property bool bouncing: bounce.running
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    // Handlers run only for changes after creation: the value the view is built with never plays.
    property bool _ready: false
    Component.onCompleted: _ready = true
    onIsLikedChanged: if (_ready) bounce.restart()

    Item {
        id: holder
        anchors.fill: parent
        transformOrigin: Item.Center
    }

    SequentialAnimation {
        id: bounce
        NumberAnimation { target: holder; property: "scale"; to: 0.8; duration: 90; easing.type: Easing.OutQuad }
        NumberAnimation { target: holder; property: "scale"; to: 1.15; duration: 130; easing.type: Easing.OutQuad }
        NumberAnimation {
            target: holder; property: "scale"; to: 1.0
            duration: MorviAnimations.quickSpring.duration
            easing: MorviAnimations.quickSpring.easing
        }
    }
}
