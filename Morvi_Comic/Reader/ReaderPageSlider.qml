import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Reader

// The bottom bar's page slider, counting pages from 1 as the reader sees them (a screen reader
// says its value). Dragging it asks the view model for the page; the view model hears when a drag
// starts and ends.
MorviSlider {
    id: slider

    required property ReaderViewModel viewModel

    objectName: "readerPageSlider"
    darkGround: true
    from: 1
    to: Math.max(slider.viewModel.totalPagesCount, 2)
    stepSize: 1
    // Reached by Tab; a click or a drag leaves the keys with the pages.
    focusPolicy: Qt.TabFocus
    snapMode: Slider.SnapAlways
    // Follows the page only while the bar shows it (see the bar's page number); while a far
    // jump waits for its pages, the page it goes to.
    Binding on current {
        when: slider.visible
        value: (slider.viewModel.jumpTarget >= 0 ? slider.viewModel.jumpTarget : slider.viewModel.currentPageIndex) + 1
        restoreMode: Binding.RestoreNone
    }
    Accessible.name: qsTr("Page")
    // Home and End go to the episode's ends, loading the pages still missing.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Home)
            slider.viewModel.jumpToFirstPage()
        else if (event.key === Qt.Key_End)
            slider.viewModel.jumpToLastPage()
        else
            return
        event.accepted = true
    }
    onValueEdited: slider.viewModel.jumpToPage(Math.round(slider.value) - 1)
    onPressedChanged: slider.viewModel.sliderEditingChanged(slider.pressed)
}
