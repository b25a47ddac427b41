import QtQuick
import QtQuick.Templates as T
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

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
                required property int index
                // Found by name in tests and by the screenshot tool's clicks.
                objectName: root.objectName + "Option" + option.index // qmllint disable unqualified
                readonly property bool isSelected: root.selected === option.modelData.value // qmllint disable unqualified
                width: (root.width - 4) / Math.max(root.options.length, 1) // qmllint disable unqualified
                height: parent.height
                text: option.modelData.text
                // Not checkable as a button: a click, Space or a screen reader's Toggle would
                // flip the button's own checked flag apart from the choice, so that two options
                // said checked. Which one is checked is only ever the choice itself.
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.RadioButton
                Accessible.name: option.text
                // A reader hears it as an option, checked while chosen, and hears the choice change.
                Component.onCompleted: AccessibleAnnouncer.describeChoice(option, AccessibleAnnouncer.Option, "isSelected")
                // A screen reader's press or toggle (it offers Toggle first for an option) chooses.
                Accessible.onPressAction: root.chosen(option.modelData.value) // qmllint disable unqualified
                Accessible.onToggleAction: root.chosen(option.modelData.value) // qmllint disable unqualified
                Keys.onReturnPressed: root.chosen(option.modelData.value) // qmllint disable unqualified
                Keys.onEnterPressed: root.chosen(option.modelData.value) // qmllint disable unqualified
                onClicked: root.chosen(option.modelData.value) // qmllint disable unqualified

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
