import QtQuick
import QtQuick.Controls

// The kit's slider. A screen reader moves a slider by its Increase and Decrease actions; Qt's own
// set the value without the moved() owners act on, so the screen showed a value nobody took. Here
// they step the slider as the arrow keys do, and say moved().
Slider {
    id: slider
    Accessible.onIncreaseAction: {
        slider.increase()
        slider.moved()
    }
    Accessible.onDecreaseAction: {
        slider.decrease()
        slider.moved()
    }
}
