import QtQuick
import QtQuick.Controls
import MorviUI

// A text field as the account screens' field cards show it: no frame of its own, 14 points of
// room on every side, the placeholder in the tertiary label colour.
TextField {
    id: field
    property bool secure: false

    padding: 14
    font: MorviTypography.body
    color: MorviColors.label
    placeholderTextColor: MorviColors.tertiaryLabel
    selectByMouse: true
    background: null
    echoMode: secure ? TextInput.Password : TextInput.Normal
    inputMethodHints: secure ? (Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
                             : (Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
    Accessible.name: placeholderText
    // Qt Quick names no password field; the kit's interface names it by its placeholder too, and
    // still hides its text.
    Component.onCompleted: if (field.secure) AccessibleAnnouncer.describePasswordField(field)
}
