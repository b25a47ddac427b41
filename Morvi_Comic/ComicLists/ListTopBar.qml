import QtQuick
import QtQuick.Templates as T
import MorviUI

// The top bar of a pushed list: Back at the leading end, the title (a heading) in the middle and
// the list's own buttons at the trailing end.
Item {
    id: root
    property string title: ""
    property real titleOpacity: 1
    /// Buttons placed at the trailing end.
    default property alias trailing: trailingRow.data
    readonly property Item backButton: back

    signal backRequested()

    height: 52

    T.AbstractButton {
        id: back
        objectName: "back"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 44
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Back")
        Accessible.onPressAction: back.clicked()
        Keys.onReturnPressed: back.clicked()
        Keys.onEnterPressed: back.clicked()
        onClicked: root.backRequested()
        contentItem: Item { SymbolIcon { anchors.centerIn: parent; width: 20; height: 20; name: "chevron.left"; size: 20; color: MorviColors.label } }
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: back.visualFocus ? 2 : 0
            border.color: MorviColors.accent
        }
    }
    Text {
        objectName: "listTitle"
        anchors.centerIn: parent
        width: parent.width - 2 * 64
        horizontalAlignment: Text.AlignHCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: MorviTypography.headline
        color: MorviColors.label
        opacity: root.titleOpacity
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }
}
