import QtQuick
import QtQuick.Layouts
import MorviUI

// One group of a settings form: an optional header above rows on a rounded card.
ColumnLayout {
    id: root
    property string header: ""
    default property alias rows: card.data

    spacing: 6

    Text {
        visible: root.header.length > 0
        Layout.leftMargin: 16
        text: root.header
        textFormat: Text.PlainText
        font: MorviTypography.footnote
        color: MorviColors.secondaryLabel
        Accessible.role: Accessible.Heading
        Accessible.name: root.header
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        radius: 10
        color: MorviColors.dark ? MorviColors.secondaryBackground : MorviColors.background

        ColumnLayout {
            id: card
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
        }
    }
}
