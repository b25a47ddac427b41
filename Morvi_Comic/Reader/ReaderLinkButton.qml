import QtQuick
import QtQuick.Templates as T
import MorviUI

// A link of the reader's black ground (an ad's way to its advertiser): its text in the accent that
// reads on dark, with a ring while it has the keyboard focus. A screen reader sees a
// link named by its text; its press, Enter and Return do what a click does (Space pages the reader,
// see ReaderWheelRelay).
T.AbstractButton {
    id: control

    property string description: ""

    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    implicitWidth: control.implicitContentWidth + control.leftPadding + control.rightPadding
    implicitHeight: control.implicitContentHeight + control.topPadding + control.bottomPadding
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Link
    Accessible.name: control.text
    Accessible.description: control.description
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: MorviTypography.styled(MorviTypography.Footnote, Font.DemiBold)
        color: MorviColors.accentOnDark
        opacity: control.down ? 0.6 : 1
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    background: Rectangle {
        radius: 8
        color: control.down ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: MorviColors.accentOnDark
    }
}
