import QtQuick
import QtQuick.Templates as T
import MorviUI

// A capsule with a name and a chevron, washed in its colour; a tap opens that name's comics.
T.AbstractButton {
    id: root
    property string name: ""
    property color chipColor: MorviColors.accent
    // Tag chips: an outline instead of the wash.
    property bool outlined: false

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.name
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: height / 2
        color: root.outlined ? "transparent"
                             : Qt.rgba(root.chipColor.r, root.chipColor.g, root.chipColor.b, root.down ? 0.24 : 0.12)
        border.width: root.visualFocus ? 2 : (root.outlined ? 1 : 0)
        border.color: root.visualFocus ? MorviColors.accent
                                       : Qt.rgba(root.chipColor.r, root.chipColor.g, root.chipColor.b, 0.45)
        MorviHoverTint {
            objectName: "chipHover"
            radius: parent.radius
            // An outlined chip has no fill to deepen as it is pressed.
            pressed: root.outlined && root.down
        }
    }
    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: chipContent
    Item {
        id: chipContent
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.name
                textFormat: Text.PlainText
                font: MorviTypography.subheadline
                color: root.chipColor
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.forward"
                size: 10
                color: root.chipColor
            }
        }
    }
}
