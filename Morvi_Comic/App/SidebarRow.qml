import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic

// A destination in the sidebar; the selected one sits on the accent colour at 15 % opacity.
T.AbstractButton {
    id: control
    property string title: ""
    property string symbol: ""
    property bool selected: false

    implicitHeight: 44
    leftPadding: 12
    rightPadding: 12

    focusPolicy: Qt.StrongFocus
    // Enter and Return press it as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    // A reader hears it as one of the destinations, selected while shown, and hears it change.
    Component.onCompleted: AccessibleAnnouncer.describeChoice(control, AccessibleAnnouncer.Option, "selected")
    // A screen reader's press does what a click does (Qt's own press action does nothing).
    Accessible.onPressAction: if (enabled) clicked()
    Accessible.onToggleAction: if (enabled) clicked()

    contentItem: Row {
        spacing: 12
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbol
            size: 20
            color: MorviColors.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            textFormat: Text.PlainText
            font: MorviTypography.body
            color: MorviColors.label
        }
    }
    background: Rectangle {
        objectName: "rowBackground"
        radius: 10
        border.width: control.visualFocus ? 2 : 0
        border.color: MorviColors.accent
        color: control.selected ? Qt.rgba(MorviColors.accent.r, MorviColors.accent.g, MorviColors.accent.b, 0.15)
                                : (control.down ? MorviColors.systemGray5 : "transparent")
        MorviHoverTint {
            objectName: "rowHover"
            radius: parent.radius
            active: !control.selected
        }
    }
}
