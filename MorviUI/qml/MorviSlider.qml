import QtQuick
import QtQuick.Controls
import MorviUI

// The kit's slider. Its owner binds `current` and listens to valueEdited(), never to `value` and
// moved(): a screen reader sets `value` through its value interface, and Qt says nothing of that to
// anyone, so the screen would show a value nobody took. Every change of `value` that is not the
// slider following `current` (a drag, a key, a screen reader's action or value) is an edit.
Slider {
    id: slider

    // What the owner's state says the value is; the slider follows it without calling it an edit.
    property real current: 0
    signal valueEdited()

    // Qt Quick's accessibility reads a slider's range from these names, not from `from` and `to`:
    // without them a screen reader is told every slider runs from 0 to 0.
    readonly property real minimumValue: slider.from
    readonly property real maximumValue: slider.to

    value: slider.current
    onValueChanged: {
        // A range that clamps the owner's value is not an edit either.
        const followed = Math.min(Math.max(slider.current, Math.min(slider.from, slider.to)), Math.max(slider.from, slider.to))
        if (slider.value !== followed)
            slider.valueEdited()
    }

    // Qt's own actions set the value without moved(); these step as the arrow keys do.
    Accessible.onIncreaseAction: {
        slider.increase()
        slider.moved()
    }
    Accessible.onDecreaseAction: {
        slider.decrease()
        slider.moved()
    }

    /// The ground the slider lies on is dark (by default, the theme's page); the reader's bars are
    /// dark in either theme.
    property bool darkGround: MorviColors.dark

    // The kit's look in both themes: a round thumb on a thin rounded track, filled with the accent
    // up to the thumb. On a dark ground the track is a light veil that stands off the ground (the
    // dark grey of the light theme's palette all but vanished there). Keyboard focus shows as the
    // accent ring around the thumb.
    implicitHeight: 44
    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + (slider.availableHeight - height) / 2
        implicitWidth: 200
        implicitHeight: 4
        width: slider.availableWidth
        height: 4
        Rectangle {
            objectName: "sliderTrack"
            anchors.fill: parent
            radius: 2
            color: slider.darkGround ? Qt.rgba(1, 1, 1, 0.4) : MorviColors.systemGray5
            border.width: slider.darkGround ? 0 : 0.5
            border.color: MorviColors.separator
        }
        Rectangle {
            objectName: "sliderFill"
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: slider.darkGround ? MorviColors.accentOnDark : MorviColors.accent
        }
    }
    handle: Rectangle {
        objectName: "sliderThumb"
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + (slider.availableHeight - height) / 2
        implicitWidth: 24
        implicitHeight: 24
        radius: width / 2
        color: !slider.pressed ? "white" : slider.darkGround ? Qt.rgba(209 / 255, 209 / 255, 214 / 255, 1) : MorviColors.systemGray6
        border.width: slider.visualFocus ? 2 : 1
        border.color: slider.visualFocus ? (slider.darkGround ? MorviColors.accentOnDark : MorviColors.accent)
                                         : (slider.darkGround ? Qt.rgba(0, 0, 0, 0.3) : MorviColors.secondaryLabel)
    }
}
