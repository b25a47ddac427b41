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
    // The selected one on the accent's tint; every one, the selected too, answers the pointer and
    // a press with the kit's wash.
    background: MorviButtonGround {
        objectName: "rowBackground"
        owner: control
        radius: 10
        color: control.selected ? Qt.rgba(MorviColors.accent.r, MorviColors.accent.g, MorviColors.accent.b, 0.15) : "transparent"
    }
}
