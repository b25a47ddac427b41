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

    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selectable: true
    Accessible.selected: selected
    // A reader on the tab bar hears which one is now shown.
    onSelectedChanged: AccessibleAnnouncer.selectionChanged(control)
    // Qt's button gives itself a role, checkable and checked flags of its own as accessibility
    // starts (on completion when a screen reader runs), over the ones given here: given again.
    Component.onCompleted: Accessible.role = Accessible.PageTab
    // A screen reader's press does what a click does (Qt's own press action does nothing).
    Accessible.onPressAction: if (enabled) clicked()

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
    background: Rectangle {
        color: "transparent"
        radius: 8
        border.width: control.visualFocus ? 2 : 0
        border.color: MorviColors.accent
    }
}
