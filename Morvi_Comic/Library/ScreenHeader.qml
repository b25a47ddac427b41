import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI

// The top row of a pushed screen: back, the title as a heading, and trailing actions.
RowLayout {
    id: root
    property string title: ""
    property bool showsBack: true
    property real titleSize: 17
    default property alias trailing: trailingRow.data
    signal back()

    implicitHeight: 52
    spacing: 4

    AbstractButton {
        id: backButton
        objectName: "backButton"
        visible: root.showsBack
        Layout.leftMargin: 8
        implicitWidth: 44
        implicitHeight: 44
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Back")
        Accessible.onPressAction: backButton.clicked()
        Keys.onReturnPressed: clicked()
        Keys.onSpacePressed: clicked()
        onClicked: root.back()
        background: Rectangle {
            radius: 22
            color: "transparent"
            border.width: backButton.activeFocus ? 2 : 0
            border.color: MorviColors.accent
        }
        contentItem: SymbolIcon {
            name: "chevron.left"
            size: 20
            color: MorviColors.accent
        }
    }

    Text {
        objectName: "screenTitle"
        Layout.fillWidth: true
        Layout.leftMargin: root.showsBack ? 0 : 20
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: MorviTypography.system(root.titleSize, root.titleSize > 20 ? Font.Bold : Font.DemiBold)
        color: MorviColors.label
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }

    Row {
        id: trailingRow
        Layout.rightMargin: 16
        spacing: 8
    }
}
