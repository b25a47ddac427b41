import QtQuick
import QtQuick.Controls

// A plain text button (in a dialog's button box, or a sheet's header). Qt lists a press action on
// its buttons that runs nothing, and names them only when accessibility was on as they were made;
// this one is named by its text, and a screen reader's press, Enter and Return do what a click
// does (in a button box, the box then accepts or rejects as the button's role says).
Button {
    id: button
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.onPressAction: if (button.enabled) button.clicked()
    Keys.onReturnPressed: if (button.enabled) button.clicked()
    Keys.onEnterPressed: if (button.enabled) button.clicked()
}
