import QtQuick
import MorviUI

// The kit's spinner tinted with the accent colour, with an optional caption, centred in whatever
// it fills.
Item {
    id: root
    property string text: ""
    property alias running: spinner.running

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.Indicator
    Accessible.name: root.text.length > 0 ? root.text : qsTr("Loading")

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12
        MorviSpinner {
            id: spinner
            objectName: "loadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            color: MorviColors.accent
            running: root.visible
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.text.length > 0
            text: root.text
            textFormat: Text.PlainText
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }
    }
}
