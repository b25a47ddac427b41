import QtQuick
import QtQuick.Templates as T
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The kit's one segmented control: a pill-shaped track of mutually exclusive options, the chosen
// one raised on it. The track's edge and the chosen segment's edge keep 3:1 against what they lie
// on in both themes (a hairline or a white segment on a grey track alone did not), and every
// segment answers the pointer.
//
//     MorviSegmentedControl {
//         accessibleName: qsTr("Mode")
//         options: [{ text: qsTr("Vertical"), symbol: "arrow.up.arrow.down", value: 0 }, ...]
//         selected: viewModel.mode
//         onChosen: (value) => viewModel.mode = value
//     }
//
// An option may name its segment (`objectName`); otherwise it is this control's name followed
// by "Option" and its place.
Rectangle {
    id: root

    /// [{ text, value, symbol (optional), objectName (optional) }], the words already translated.
    property var options: []
    property var selected
    /// What the options choose between, for a screen reader entering the group.
    property string accessibleName: ""

    signal chosen(var value)

    implicitHeight: 36
    radius: height / 2
    color: MorviColors.systemGray6
    border.width: 1
    border.color: MorviColors.fieldStroke

    Accessible.role: Accessible.Grouping
    Accessible.name: root.accessibleName

    Row {
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            model: root.options
            delegate: T.AbstractButton {
                id: option
                required property var modelData
                required property int index
                // Found by name in tests and by the screenshot tool's clicks.
                objectName: option.modelData.objectName || (root.objectName + "Option" + option.index) // qmllint disable unqualified
                readonly property bool isSelected: root.selected === option.modelData.value // qmllint disable unqualified
                width: (root.width - 6) / Math.max(root.options.length, 1) // qmllint disable unqualified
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

                readonly property bool hasSymbol: (option.modelData.symbol || "").length > 0
                contentItem: Item {
                    // The symbol and the words centred together; the words cut short, never
                    // spilling into the next segment, when the segment is narrower than they are.
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: option.hasSymbol
                            name: option.modelData.symbol || ""
                            size: 13
                            color: MorviColors.label
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, option.availableWidth - 8 - (option.hasSymbol ? 13 + 6 : 0))
                            text: option.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: MorviTypography.styled(MorviTypography.Subheadline, option.isSelected ? Font.DemiBold : Font.Normal)
                            color: MorviColors.label
                        }
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: option.isSelected ? MorviColors.background : "transparent"
                    border.width: option.visualFocus || option.isSelected ? 2 : 0
                    border.color: option.visualFocus ? MorviColors.accent : MorviColors.fieldStroke
                    MorviHoverTint {
                        radius: parent.radius
                        pressed: option.down
                        active: !option.isSelected
                    }
                }
            }
        }
    }
}
