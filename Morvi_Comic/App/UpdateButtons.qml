import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic

// The update screens' full-width buttons: "Update" prominent in the accent colour (disabled
// without a download address) and, in the sheet, "Later" bordered beneath it.
Column {
    id: root
    property bool canUpdate: false
    property bool showsLater: false
    signal update()
    signal later()

    spacing: 12

    T.AbstractButton {
        id: updateButton
        objectName: "updateButton"
        width: root.width
        implicitHeight: 50
        enabled: root.canUpdate
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Update")
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: root.update()
        contentItem: Text {
            text: qsTr("Update")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: MorviTypography.styled(MorviTypography.Body, Font.DemiBold)
            color: updateButton.enabled ? MorviColors.onAccent : MorviColors.secondaryLabel
        }
        background: Rectangle {
            radius: 12
            color: updateButton.enabled ? MorviColors.accent : MorviColors.disabledFill
            opacity: updateButton.down ? 0.8 : 1
        }
    }

    MorviBorderedButton {
        objectName: "laterButton"
        visible: root.showsLater
        width: root.width
        implicitHeight: 50
        text: qsTr("Later")
        font: MorviTypography.styled(MorviTypography.Body, Font.DemiBold)
        onClicked: root.later()
    }
}
