import QtQuick
import MorviUI

// A continue-reading card that has not arrived: the card's shape with shimmer bars where its
// texts go.
Item {
    width: 300
    height: 188
    Accessible.ignored: true

    ShimmerPlaceholder {
        anchors.fill: parent
        radius: 24
    }
    Column {
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        spacing: 8
        ShimmerPlaceholder { width: 168; height: 18 }
        ShimmerPlaceholder { width: 122; height: 12 }
        ShimmerPlaceholder { width: 96; height: 10 }
        ShimmerPlaceholder { width: 226; height: 4; radius: 2 }
    }
}
