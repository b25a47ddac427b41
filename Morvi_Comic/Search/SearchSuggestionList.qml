import QtQuick
import QtQuick.Templates as T
import MorviUI
import MorviComic.Search

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One row per suggestion (equal ones each get a row), divided by inset lines; a tap hands the
// suggestion on exactly as the service sent it.
Column {
    id: root
    property var suggestions: []
    signal selected(string suggestion)

    Repeater {
        model: root.suggestions
        delegate: Column {
            id: entry
            required property string modelData
            required property int index
            width: root.width // qmllint disable unqualified

            T.AbstractButton {
                id: button
                objectName: "suggestion_" + entry.index
                width: parent.width
                implicitHeight: Math.max(44, label.implicitHeight + 24)
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: entry.modelData
                Accessible.onPressAction: button.clicked()
                Keys.onReturnPressed: button.clicked()
                Keys.onEnterPressed: button.clicked()
                onClicked: root.selected(entry.modelData) // qmllint disable unqualified
                background: Rectangle {
                    color: button.pressed ? MorviColors.systemGray5 : button.hovered ? MorviColors.disabledFill : "transparent"
                    border.width: button.visualFocus ? 2 : 0
                    border.color: MorviColors.accent
                }
                // Built beside and handed over: an id inside the deferred contentItem would make it immediate
                // anyway.
                contentItem: suggestionRow
                Row {
                    id: suggestionRow
                    leftPadding: 16
                    rightPadding: 16
                    spacing: 12
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        size: 17
                        color: MorviColors.secondaryLabel
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        width: button.width - 32 - 12 - 17
                        text: entry.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: MorviTypography.body
                        color: MorviColors.label
                    }
                }
            }
            Rectangle {
                visible: entry.index < root.suggestions.length - 1 // qmllint disable unqualified
                x: 16
                width: parent.width - 16
                height: 1
                color: MorviColors.separator
            }
        }
    }
}
