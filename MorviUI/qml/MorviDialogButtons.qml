import QtQuick
import QtQuick.Controls

// The foot of a kit dialog: its buttons (MorviTextButton) at the trailing edge, on the dialog's
// own rounded card rather than on a square box of the style's, which hid the card's lower corners.
DialogButtonBox {
    alignment: Qt.AlignRight
    spacing: 8
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 12
    background: null
}
