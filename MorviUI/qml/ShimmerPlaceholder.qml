import QtQuick
import MorviUI

// A grey rounded block with the shimmer, standing in for content that has not arrived. Set its
// height; its width follows the container.
Shimmer {
    id: root
    radius: 8
    implicitHeight: 0

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: MorviColors.systemGray5
    }
}
