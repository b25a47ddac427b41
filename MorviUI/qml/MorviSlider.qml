import QtQuick
import QtQuick.Controls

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
}
