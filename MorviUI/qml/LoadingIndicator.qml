import QtQuick
import QtQuick.Controls

// A spinner with an optional caption, centred in whatever it fills.
Item {
    id: root
    property string text: ""

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.text.length > 0
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: palette.placeholderText
        }
    }
}
