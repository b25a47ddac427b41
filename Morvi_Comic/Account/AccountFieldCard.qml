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
    // The card's fill is hardly lighter than the page in the light theme: its edge shows where
    // the fields are.
    border.width: 1
    border.color: MorviColors.fieldStroke

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
    }
}
