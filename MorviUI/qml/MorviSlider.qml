import QtQuick
import QtQuick.Controls

// The kit's slider. A screen reader moves a slider by its Increase and Decrease actions; Qt's own
// set the value without the moved() owners act on, so the screen showed a value nobody took. Here
// they step the slider as the arrow keys do, and say moved().
Slider {
    id: slider

    // Qt Quick's accessibility reads a slider's range from these names, not from `from` and `to`:
    // without them a screen reader is told every slider runs from 0 to 0.
    readonly property real minimumValue: slider.from
    readonly property real maximumValue: slider.to

    Accessible.onIncreaseAction: {
        slider.increase()
        slider.moved()
    }
    Accessible.onDecreaseAction: {
        slider.decrease()
        slider.moved()
    }
}
