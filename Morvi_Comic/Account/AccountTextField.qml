import QtQuick
import QtQuick.Controls
import MorviUI

// A text field as the account screens' field cards show it: no frame of its own, 14 points of
// room on every side, the placeholder in the kit's placeholder colour (it is the field's only label). Every one takes at most
// `maximumLength` characters, so a paste of far more never has the whole of it laid out; the
// limit shows once the field is full.
TextField {
    id: field
    property bool secure: false

    // The limits of the account rules (username, display name) and of the service (password,
    // recovery code).
    readonly property int usernameLimit: 30
    readonly property int displayNameLimit: 20
    readonly property int passwordLimit: 1024
    readonly property int recoveryCodeLimit: 64
    readonly property string limitText: qsTr("At most %1 characters.").arg(field.maximumLength)

    padding: 14
    font: MorviTypography.body
    color: MorviColors.label
    placeholderTextColor: MorviColors.placeholderLabel
    selectByMouse: true
    background: Item {
        Text {
            objectName: "fieldLimit"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 14
            anchors.bottomMargin: 1
            visible: field.length >= field.maximumLength
            text: field.limitText
            textFormat: Text.PlainText
            font: MorviTypography.caption2
            color: MorviColors.secondaryLabel
        }
    }
    echoMode: secure ? TextInput.Password : TextInput.Normal
    inputMethodHints: secure ? (Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
                             : (Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
    Accessible.name: placeholderText
    Accessible.description: field.limitText
    // Qt Quick names no password field; the kit's interface names it by its placeholder too, and
    // still hides its text.
    Component.onCompleted: if (field.secure) AccessibleAnnouncer.describePasswordField(field)
}
