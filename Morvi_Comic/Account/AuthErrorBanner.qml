import QtQuick
import QtQuick.Layouts
import MorviUI

// The account screens' error row: a red mark and the message, on a light red wash. The message
// is shown as it is given, never looked up as a key.
Rectangle {
    id: root
    property string message: ""

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 24
    radius: 10
    color: Qt.rgba(MorviColors.error.r, MorviColors.error.g, MorviColors.error.b, 0.1)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "exclamationmark.circle.fill"
            color: MorviColors.error
            size: MorviTypography.subheadline.pixelSize
        }
        Text {
            objectName: "errorBannerText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: MorviTypography.subheadline
            color: MorviColors.error
        }
    }
}
