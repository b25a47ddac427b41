import QtQuick
import MorviUI

// Clips its content to a rounded rectangle (or a circle), cutting the pixels outside the shape
// rather than merely bounding them. Uses an opacity mask on hardware-accelerated backends; the
// software renderer has no shader effects, so there the content is bounded by its rectangle.
Item {
    id: root
    property real radius: 0
    property bool circular: false
    default property alias content: holder.data
    readonly property real effectiveRadius: circular ? Math.min(width, height) / 2
                                                     : Math.max(0, Math.min(radius, width / 2, height / 2))
    readonly property bool masks: GraphicsInfo.api !== GraphicsInfo.Software
                                  && GraphicsInfo.api !== GraphicsInfo.Unknown
    // The shape the mask takes.
    readonly property Item maskShape: shape

    Item {
        id: holder
        anchors.fill: parent
        clip: !root.masks
        layer.enabled: root.masks && root.width > 0 && root.height > 0
        layer.smooth: true
        // Made from its own file, and only where a mask is drawn: the graphical effects module
        // brings Qt's shader compiler, over 7 MB resident, which the software renderer never uses.
        layer.effect: root.masks ? Qt.createComponent("RoundedClipMask.qml", Component.PreferSynchronous, holder) : null
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: root.effectiveRadius
        antialiasing: true
        visible: false
    }
}
