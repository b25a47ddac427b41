import QtQuick
import MorviUI
import MorviComic

// The top bar of a navigation stack's page: a large title with trailing actions.
Item {
    id: root
    property string title: ""
    default property alias trailing: trailingRow.data

    implicitHeight: 64

    Text {
        objectName: "navigationTitle"
        // The page's title: what a screen reader announces as the page shown.
        Accessible.role: Accessible.Heading
        Accessible.name: text
        anchors.left: parent.left
        anchors.right: trailingRow.left
        anchors.leftMargin: 20
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: MorviTypography.largeTitle
        color: MorviColors.label
    }

    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
