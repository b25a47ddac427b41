import QtQuick
import QtQuick.Templates as T
import MorviUI

// An on/off setting in the app's colours: its label at the leading edge, the switch at the
// trailing one, the whole row a target. On: an accent track with the knob at the end; off: an
// outlined track with the knob at the start. Both keep 3:1 against a card or the page. A screen
// reader meets a check box named by the label, with its state; Space, Enter and its press action
// flip it as a click does, and `toggled` follows every change the user makes.
T.Switch {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding + indicator.width + spacing)
    implicitHeight: Math.max(implicitContentHeight + topPadding + bottomPadding, indicator.height + 8, 44)
    spacing: 12
    padding: 0
    font: MorviTypography.body
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onPressAction: root._flip()
    Accessible.onToggleAction: root._flip()
    Keys.onReturnPressed: root._flip()
    Keys.onEnterPressed: root._flip()

    function _flip() {
        root.toggle()
        root.toggled()
    }

    indicator: Rectangle {
        objectName: "switchTrack"
        x: root.width - width - root.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 51
        height: 31
        radius: height / 2
        color: root.checked ? MorviColors.accent : "transparent"
        border.width: root.checked ? 0 : 2
        border.color: MorviColors.secondaryLabel
        opacity: root.enabled ? 1 : 0.4
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            objectName: "switchKnob"
            readonly property real inset: root.checked ? 3 : 6
            width: parent.height - 2 * inset
            height: width
            radius: width / 2
            y: inset
            x: root.checked ? parent.width - width - inset : inset
            color: root.checked ? MorviColors.onAccent : MorviColors.secondaryLabel
            Behavior on x {
                enabled: !root.pressed
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }

    contentItem: Text {
        leftPadding: root.leftPadding
        rightPadding: root.indicator.width + root.spacing
        text: root.text
        font: root.font
        color: MorviColors.label
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    // Keyboard focus shows as a ring around the track.
    Rectangle {
        x: root.indicator.x - 3
        y: root.indicator.y - 3
        width: root.indicator.width + 6
        height: root.indicator.height + 6
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: MorviColors.accent
        visible: root.visualFocus
    }
}
