import QtQuick
import MorviUI

// The surface of every pop-up of the kit, menus, drop-down lists and notes alike: rounded, raised
// on a soft shadow, on the theme's raised background (dark in dark mode) with a hairline edge.
// Its rows lie on MorviPopupRowBackground.
Item {
    id: surface

    implicitWidth: 220
    implicitHeight: 44

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -6
        anchors.leftMargin: -2
        anchors.rightMargin: -2
        radius: 16
        color: Qt.rgba(0, 0, 0, MorviColors.dark ? 0.55 : 0.10)
    }
    Rectangle {
        objectName: "popupSurface"
        anchors.fill: parent
        radius: 14
        color: MorviColors.dark ? MorviColors.tertiaryBackground : MorviColors.background
        border.width: 1
        border.color: MorviColors.separator
    }
}
