import QtQuick
import QtQuick.Templates as T
import MorviUI

// A row of mutually exclusive options: [{ text, symbol, value }]. Writes `selected` on a choice.
Rectangle {
    id: root

    property var options: []
    property var selected
    property string accessibleName: ""

    signal chosen(var value)

    implicitHeight: 36
    radius: 9
    color: MorviColors.systemGray5

    Accessible.role: Accessible.Grouping
    Accessible.name: root.accessibleName

    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: root.options
            delegate: T.AbstractButton {
                id: option
                required property var modelData
                readonly property bool isSelected: root.selected === option.modelData.value
                width: (root.width - 4) / Math.max(root.options.length, 1)
                height: parent.height
                text: option.modelData.text
                // Not checkable as a button: a click, Space or a screen reader's Toggle would
                // flip the button's own checked flag apart from the choice, so that two options
                // said checked. Which one is checked is only ever the choice itself.
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.RadioButton
                Accessible.name: option.text
                Accessible.checkable: true
                Accessible.checked: option.isSelected
                // A screen reader offers Toggle first for a radio button; both choose.
                Accessible.onPressAction: root.chosen(option.modelData.value)
                Accessible.onToggleAction: root.chosen(option.modelData.value)
                Keys.onReturnPressed: root.chosen(option.modelData.value)
                Keys.onEnterPressed: root.chosen(option.modelData.value)
                onClicked: root.chosen(option.modelData.value)

                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: (option.modelData.symbol || "").length > 0
                            name: option.modelData.symbol || ""
                            size: 13
                            color: MorviColors.label
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: option.text
                            textFormat: Text.PlainText
                            font: MorviTypography.styled(MorviTypography.Footnote, option.isSelected ? Font.DemiBold : Font.Normal)
                            color: MorviColors.label
                        }
                    }
                }
                background: Rectangle {
                    radius: 7
                    color: option.isSelected ? MorviColors.background : "transparent"
                    border.width: option.visualFocus ? 2 : 0
                    border.color: MorviColors.accent
                }
            }
        }
    }
}
