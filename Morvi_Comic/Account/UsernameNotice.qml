import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI

// The note on what a username may be, opened from the info button beside the username field.
// Both texts are catalogue keys whose words live only in the translations.
Popup {
    id: popup
    width: 300
    padding: 16
    modal: false
    margins: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    // The kit's raised surface, on its shadow: the note reads as a card above the screen.
    background: MorviPopupSurface {
        objectName: "usernameNoticeBackground"
    }

    contentItem: ColumnLayout {
        spacing: 4
        Text {
            objectName: "usernameNoticeTitle"
            Layout.fillWidth: true
            text: qsTr("Username Notice Title")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: MorviTypography.styled(MorviTypography.Subheadline, Font.DemiBold)
            color: MorviColors.accent
        }
        Text {
            objectName: "usernameNoticeBody"
            Layout.fillWidth: true
            text: qsTr("Username Notice Body")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }
    }
}
