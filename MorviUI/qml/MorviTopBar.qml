import QtQuick
import QtQuick.Templates as T
import MorviUI

// The top bar of every pushed screen: Back at the leading end, the title centred (a heading),
// the screen's own buttons at the trailing end. One look everywhere: a thin chevron in the label
// colour, the headline style for the title, 52 points high. On a wide window Back and the trailing
// buttons keep to the content's readable column, beside the content they act on.
Item {
    id: root

    property string title: ""
    // Fades the title in or out (a screen whose large header scrolls away shows it here then).
    property real titleOpacity: 1
    property bool showsBack: true
    /// From either edge to the content's text: Back and the trailing buttons stand their own
    /// padding outside it, so their pictures line up with the content's edges.
    property real margin: MorviLayout.columnMargin(root.width)
    /// Buttons placed at the trailing end.
    default property alias trailing: trailingRow.data
    readonly property Item backButton: back
    readonly property Item titleItem: titleText

    signal backRequested()

    implicitWidth: 320
    implicitHeight: 52
    height: implicitHeight

    // Before Back in the tree: a reader put where a pushed screen begins hears the screen's name
    // first, then Tabs on to Back and the content.
    Text {
        id: titleText
        objectName: "screenTitle"
        anchors.centerIn: parent
        // Centred on the bar whatever sits at either end, never under those ends.
        width: Math.max(0, parent.width - 2 * Math.max(Math.max(0, root.margin - 8) + 52, trailingRow.width + root.margin))
        horizontalAlignment: Text.AlignHCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: MorviTypography.headline
        color: MorviColors.label
        opacity: root.titleOpacity
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    T.AbstractButton {
        id: back
        objectName: "backButton"
        visible: root.showsBack
        anchors.left: parent.left
        anchors.leftMargin: Math.max(0, root.margin - 8)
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
        contentItem: Item {
            opacity: back.down ? 0.5 : 1
            SymbolIcon {
                anchors.centerIn: parent
                width: 20
                height: 20
                name: "chevron.left"
                size: 20
                color: MorviColors.label
            }
        }
        background: Rectangle {
            radius: 22
            color: "transparent"
            border.width: back.visualFocus ? 2 : 0
            border.color: MorviColors.accent
        }
    }

    Row {
        id: trailingRow
        objectName: "topBarTrailing"
        anchors.right: parent.right
        anchors.rightMargin: Math.max(0, root.margin - 8)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
