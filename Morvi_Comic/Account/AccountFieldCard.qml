import QtQuick
import QtQuick.Layouts
import MorviUI

// The rounded card the account screens' fields sit on, rows stacked with no gap.
Rectangle {
    id: card
    default property alias rows: column.data

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    radius: 12
    color: MorviColors.secondaryBackground

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
    }
}
