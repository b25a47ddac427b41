import QtQuick
import MorviUI
import MorviComic

// "Version 2.1", shown only when there is a version text.
Text {
    property string versionText: ""
    visible: versionText.length > 0
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    text: qsTr("Version %1").arg(versionText)
    textFormat: Text.PlainText
    font: MorviTypography.subheadline
    color: MorviColors.secondaryLabel
}
