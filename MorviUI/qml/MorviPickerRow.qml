import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI

// A labelled setting chosen from a list: the label, and the choice in use as the kit's flat
// drop-down at the row's trailing end. Every screen that offers a setting offers it in this row, so
// the same setting looks the same in the profile and in the reader's settings.
RowLayout {
    id: root
    required property string label
    /// Names the drop-down "picker_<name>" for tests and tools, whatever the language.
    property string name: ""
    required property var options // texts, in the order of the values they stand for
    property int currentIndex: 0
    signal chosen(int index)

    // In a form's column layout: inset from the form's edges as its other rows are.
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 8
    Layout.preferredHeight: 48
    implicitHeight: 48
    spacing: 12

    Text {
        Layout.fillWidth: true
        text: root.label
        textFormat: Text.PlainText
        font: MorviTypography.body
        color: MorviColors.label
        elide: Text.ElideRight
    }

    MorviComboBox {
        id: box
        objectName: "picker_" + root.name
        model: root.options
        selectedIndex: root.currentIndex
        flat: true
        // The platform palette is light whatever the theme: its grey on the dark form was unreadable.
        palette.buttonText: MorviColors.label
        palette.dark: MorviColors.secondaryLabel
        Accessible.name: root.label
        onActivated: index => root.chosen(index)
    }
}
