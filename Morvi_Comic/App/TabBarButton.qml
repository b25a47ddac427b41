import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic

// One tab of the tab bar: the symbol over the title, in the brand colour when selected.
T.AbstractButton {
    id: control
    property string title: ""
    property string symbol: ""
    property bool selected: false
    readonly property color tint: selected ? MorviColors.primaryText : MorviColors.tabLabel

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

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 2
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: control.symbol
                size: 22
                color: control.tint
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.title
                textFormat: Text.PlainText
                font: MorviTypography.caption2
                color: control.tint
            }
        }
    }
    background: MorviButtonGround {
        owner: control
    }
}
