import QtQuick
import MorviUI

// A section's title on the comic page, read out as a heading.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: MorviTypography.title
    color: MorviColors.label
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
