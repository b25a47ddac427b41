import QtQuick
import MorviUI

// One titled group of the settings sheet.
Column {
    id: root

    property string title: ""

    spacing: 6

    Text {
        text: root.title
        textFormat: Text.PlainText
        font: MorviTypography.styled(MorviTypography.Footnote, Font.Medium)
        color: MorviColors.secondaryLabel
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
