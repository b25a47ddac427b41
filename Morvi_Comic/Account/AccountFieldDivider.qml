import QtQuick
import QtQuick.Layouts
import MorviUI

// The hairline between two rows of a field card, inset at the leading edge.
Item {
    Layout.fillWidth: true
    implicitHeight: 1
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 14
        color: MorviColors.separator
    }
}
