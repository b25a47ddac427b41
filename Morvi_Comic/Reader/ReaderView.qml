import QtQuick
import QtQuick.Controls as Controls
import MorviUI
import MorviComic.Reader

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The full-window reader: the loading state, the error state or the reader of the chosen mode on
// black, dimmed by the brightness setting; a tap on the page shows or hides the top bar (back,
// title, settings) and the bottom bar (previous episode, page slider, next episode). Everything
// it does is handed to the view model. It asks to be closed with closeRequested() on the turn after
// the back button, the save and the flush going on without it; the loading and error states have a
// close button of their own that closes at once, and Escape closes the settings sheet, else does
// what the shown button does.
FocusScope {
    id: root

    required property ReaderViewModel viewModel
    // Shown once when the screen appears.
    property bool loadOnAppear: true

    signal closeRequested()

    function back() {
        root.viewModel.requestDismiss()
    }

    function toggleControls() {
        root.viewModel.toggleControls()
    }

    // The keys go to the pages whenever nothing else asked for them: after a mode switch, an
    // episode change, the settings sheet closing or a click on a bar. While the sheet is open the
    // pages are only marked as the reader's focus, so they get it back the moment it closes.
    function focusPages() {
        surface.focus = true
        if (!root.viewModel.showSettings && root.visible)
            surface.forceActiveFocus(Qt.OtherFocusReason)
    }

    readonly property bool _reading: !root.viewModel.isLoading && !root.viewModel.hasError
    // The bars stay while the keyboard is in one of them or the pointer is over one: a reader
    // tabbing through them or about to click must not see them go.
    readonly property bool _barsHeld: root._reading && root.viewModel.showControls
                                      && (topBar.activeFocus || bottomBar.activeFocus || topHover.hovered || bottomHover.hovered)
    on_BarsHeldChanged: root.viewModel.holdControls(root._barsHeld)
    // The page slider and the settings sheet are made from their files the first time they are
    // wanted and kept from then on: most readers never open them, and they bring Qt Quick
    // Controls' style and a tree of items with them.
    property bool _sliderMade: false
    property bool _settingsMade: false
    // The reader's items are made while the first opening load runs (hidden), so that its pages
    // ask for their pictures the moment the list arrives.
    property bool _opened: false
    on_ReadingChanged: {
        if (!root._reading)
            return
        root._opened = true
        // Hidden while the episode loaded, the pages lost the focus with their visibility.
        root.focusPages()
    }

    // Leaving while the episode opens or after it failed: nothing was shown, so nothing waits
    // for a save, and no reply (or its absence) holds the screen. The view model hears that
    // the screen went away and winds down on its own.
    function closeNow() {
        root.closeRequested()
    }

    focus: true
    Keys.onEscapePressed: {
        if (root.viewModel.showSettings)
            root.viewModel.showSettings = false
        else if (!root._reading)
            root.closeNow()
        else
            root.back()
    }

    // F6, the desktop's key for the next part of a window, goes from the pages to the bars,
    // showing them first when they are hidden, and the keys land on the top one's first button: a
    // reader who cannot see the page hears where the reader's controls are. Tab stays with what
    // the pages hold (the next episode at their foot).
    property bool _focusBarWhenShown: false
    function focusBar() {
        if (topBar.visible) {
            backButton.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        root._focusBarWhenShown = true
        if (!root.viewModel.showControls)
            root.toggleControls()
    }
    Shortcut {
        sequence: "F6"
        enabled: root.visible && root._reading && surface.activeFocus && !root.viewModel.showSettings
        onActivated: root.focusBar()
    }

    Connections {
        target: root.viewModel
        function onReadyToDismiss() { root.closeRequested() }
        function onShowSettingsChanged() {
            if (root.viewModel.showSettings)
                root._settingsMade = true
            else
                root.focusPages()
        }
        function onShowControlsChanged() {
            if (root.viewModel.showControls) {
                root._sliderMade = true
            } else if (topBar.activeFocus || bottomBar.activeFocus) {
                // The bars hid with the keys in them: the keys go back to the pages.
                root.focusPages()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.readerBackground
    }

    Loader {
        id: surface
        objectName: "readerSurface"
        anchors.fill: parent
        active: root._reading || (!root._opened && root.viewModel.isLoading)
        visible: root._reading
        focus: true
    }

    // Brightness: the pages darken towards black; the bars stay as they are.
    Rectangle {
        objectName: "brightnessOverlay"
        anchors.fill: parent
        color: "black"
        opacity: 1 - root.viewModel.brightness
        visible: opacity > 0
    }

    LoadingIndicator {
        objectName: "readerLoading"
        anchors.centerIn: parent
        visible: root.viewModel.isLoading
        running: visible
    }

    // A page asked for that is not loaded yet (End, the slider): where the reader is going and
    // how far the pages loaded reach towards it, until it is there or the reader moves on. A
    // jump to the end of a long episode can take seconds; a spinner alone says nothing of that.
    Rectangle {
        objectName: "readerJumpProgress"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 320)
        height: jumpColumn.implicitHeight + 32
        radius: 16
        color: MorviColors.background
        visible: root._reading && root.viewModel.isJumping
        Accessible.role: Accessible.ProgressBar
        Accessible.name: jumpText.text

        Column {
            id: jumpColumn
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12
            Text {
                id: jumpText
                objectName: "readerJumpText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: qsTr("Going to page %1 of %2").arg(root.viewModel.jumpTarget + 1).arg(root.viewModel.episodePageCount)
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                color: MorviColors.label
            }
            Rectangle {
                width: parent.width
                height: 6
                radius: 3
                color: MorviColors.systemGray5
                Rectangle {
                    objectName: "readerJumpBar"
                    width: parent.width * root.viewModel.jumpProgress
                    height: parent.height
                    radius: 3
                    color: MorviColors.accent
                }
            }
        }
    }

    // On a card of the app's own background, so its texts keep their contrast on the black page
    // in either appearance.
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 360)
        height: 280
        radius: 16
        color: MorviColors.background
        visible: !root.viewModel.isLoading && root.viewModel.hasError

        ErrorStateView {
            objectName: "readerError"
            anchors.fill: parent
            visible: parent.visible
            message: root.viewModel.error
            onRetryAction: root.viewModel.startLoading()
        }
    }

    // Without it a failed or slow open would leave no way out.
    ReaderBarButton {
        objectName: "readerCloseButton"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 16
        visible: !root._reading
        symbol: "xmark"
        text: qsTr("Close")
        onClicked: root.closeNow()
    }

    // ---- bars ----

    FocusScope {
        id: topBar
        objectName: "readerTopBar"
        x: 16
        width: parent.width - 32
        height: 44
        y: root.viewModel.showControls && root._reading ? 16 : -height - 16
        opacity: root.viewModel.showControls && root._reading ? 1 : 0
        visible: opacity > 0
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        HoverHandler { id: topHover }
        // Named, so a reader arriving in it from the pages hears that it is in the reader's controls.
        Accessible.role: Accessible.ToolBar
        Accessible.name: qsTr("Reader controls")
        onVisibleChanged: {
            if (topBar.visible && root._focusBarWhenShown) {
                root._focusBarWhenShown = false
                backButton.forceActiveFocus(Qt.TabFocusReason)
            }
        }

        ReaderBarButton {
            id: backButton
            objectName: "readerBackButton"
            anchors.left: parent.left
            symbol: "chevron.left"
            text: qsTr("Back")
            onClicked: root.back()
        }
        Rectangle {
            anchors.centerIn: parent
            width: Math.min(titleText.implicitWidth + 32, parent.width - 2 * 52)
            height: 44
            radius: 22
            color: Qt.rgba(0.12, 0.12, 0.12, 0.7)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.15)
            Text {
                id: titleText
                objectName: "readerTitle"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                text: root.viewModel.hasReaderContext ? root.viewModel.episodeTitle : qsTr("Episode")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.DemiBold)
                color: "white"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        ReaderBarButton {
            objectName: "readerSettingsButton"
            anchors.right: parent.right
            symbol: "gearshape"
            text: qsTr("Settings")
            onClicked: root.viewModel.showSettings = true
        }
    }

    // A pane: it takes a press anywhere on the bar, so a press on a disabled button (which takes
    // none) stays on the bar instead of reaching the page below and hiding the bars.
    Controls.Pane {
        id: bottomBar
        objectName: "readerBottomBar"
        padding: 0
        background: null
        x: 16
        width: parent.width - 32
        height: 44
        // It gives way to the settings sheet, which rises over the same foot of the window: a
        // sheet floating on a wide window would otherwise sit on the slider, half covering it.
        readonly property bool shown: root.viewModel.showControls && root._reading && !root.viewModel.showSettings
        y: bottomBar.shown ? parent.height - height - 8 : parent.height + 16
        opacity: bottomBar.shown ? 1 : 0
        visible: opacity > 0
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        HoverHandler { id: bottomHover }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            spacing: 8

            ReaderBarButton {
                objectName: "readerPreviousButton"
                symbol: "chevron.left"
                text: qsTr("Previous Episode")
                enabled: root.viewModel.hasPreviousEpisode
                onClicked: {
                    root.viewModel.requestPreviousEpisode()
                    root.focusPages()
                }
            }
            Rectangle {
                objectName: "readerSliderGroup"
                visible: root.viewModel.pageCount >= 2
                // Bounded: on a wide window a slider the window's width makes a page a hair's move.
                width: Math.min(bottomBar.width - 2 * (44 + 8), 560)
                height: 44
                radius: 22
                color: Qt.rgba(0.12, 0.12, 0.12, 0.7)
                border.width: 0.5
                border.color: Qt.rgba(1, 1, 1, 0.15)
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 8
                    Text {
                        id: currentPageText
                        objectName: "readerCurrentPage"
                        anchors.verticalCenter: parent.verticalCenter
                        // Follows the page only while the bar shows: laying the number out again
                        // at every page turned would cost the strip a frame's time for nothing.
                        Binding on text {
                            when: currentPageText.visible
                            value: String(root.viewModel.currentPageIndex + 1)
                            restoreMode: Binding.RestoreNone
                        }
                        textFormat: Text.PlainText
                        font: MorviTypography.styled(MorviTypography.Caption2, Font.Medium)
                        color: "white"
                        opacity: 0.7
                    }
                    Loader {
                        id: pageSlider
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x - totalText.implicitWidth - 8
                        active: root._sliderMade
                        Component.onCompleted: pageSlider.setSource("ReaderPageSlider.qml", { viewModel: root.viewModel })
                    }
                    Text {
                        id: totalText
                        objectName: "readerTotalPages"
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(root.viewModel.totalPagesCount)
                        textFormat: Text.PlainText
                        font: MorviTypography.styled(MorviTypography.Caption2, Font.Medium)
                        color: "white"
                        opacity: 0.7
                    }
                }
            }
            ReaderBarButton {
                objectName: "readerNextButton"
                symbol: "chevron.right"
                text: qsTr("Next Episode")
                enabled: root.viewModel.hasNextEpisode
                onClicked: {
                    root.viewModel.requestNextEpisode()
                    root.focusPages()
                }
            }
        }
    }

    Loader {
        id: settings
        active: root._settingsMade
        Component.onCompleted: settings.setSource("ReaderSettingsSheet.qml", { viewModel: root.viewModel, parent: root })
    }

    Component {
        id: verticalReader
        VerticalReaderView {
            viewModel: root.viewModel // qmllint disable unqualified
            focus: true
        }
    }

    // The pager is made from its file only when reading horizontally: naming it here would load
    // what it is made of (its placeholders bring the graphical effects module and Qt's shader
    // compiler, over 7 MB resident) on every open of the strip as well.
    function showMode() {
        if (root.viewModel.readerMode === ReaderViewModel.Horizontal)
            surface.setSource("HorizontalReaderView.qml", { viewModel: root.viewModel, focus: true })
        else
            surface.sourceComponent = verticalReader
        root.focusPages()
    }
    // A switch of mode keeps the page being read: the pager opens on it even when it is the
    // first page (an episode just opened starts on the start ad; one being read does not).
    function switchMode() {
        root.showMode()
        // qmllint disable
        if (root.viewModel.readerMode === ReaderViewModel.Horizontal && surface.item && root._reading)
            surface.item.showReadingPage()
        // qmllint enable
    }
    Connections {
        target: root.viewModel
        // The reader of the other mode is made after the choice has been answered: a screen
        // reader's action on the choice returns at once instead of waiting for a whole pager.
        // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
        function onReaderModeChanged() { Qt.callLater(root.switchMode) } // qmllint disable
    }
    // Either reader: made from its file, the pager's type is known only at run time.
    // qmllint disable
    Connections {
        target: surface.item
        function onTapped() { root.toggleControls() }
    }
    // qmllint enable

    Component.onCompleted: {
        root.showMode()
        if (root.viewModel.showControls)
            root._sliderMade = true
        if (root.loadOnAppear)
            root.viewModel.startLoading()
    }
}
