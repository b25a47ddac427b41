import QtQuick
import MorviUI
import MorviComic

// An update's release notes: the service's heading (or the catalogue's when it sends none) over
// the notes, both shown exactly as sent.
Rectangle {
    id: root
    property string title: ""
    property string content: ""

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: MorviColors.glassFill
    border.width: 0.5
    border.color: MorviColors.glassBorder

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8
        Text {
            objectName: "releaseNotesTitle"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            width: parent.width
            wrapMode: Text.Wrap
            text: root.title.length > 0 ? root.title : qsTr("What's New")
            textFormat: Text.PlainText
            font: MorviTypography.headline
            color: MorviColors.label
        }
        Text {
            objectName: "releaseNotesContent"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.content
            textFormat: Text.PlainText
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }
    }
}
