import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The kit's drop-down list, over a list of texts (`model`), for every choice the app offers in one.
// The owner holds the choice: it binds `selectedIndex` and takes `activated(index)`; the box shows
// the owner's choice at all times, also after its texts were replaced (a change of language rebuilds
// them, and Qt's box falls back to the first entry then).
//
// For a screen reader and the keyboard: the closed box is named (`Accessible.name`, set by the owner),
// says its choice as its value and opens by its press action, Return, Enter or Space; in the open
// list the highlighted entry is announced as the arrows move it, each entry is a list item that says
// whether it is the chosen one, and a press on an entry chooses it as a click does. Closed, the box
// changes nothing by the keys: the arrows, Home and End open the list on the current choice (as a
// desktop's pop-up button does) instead of changing the choice unseen, which for the language
// would rebuild the whole interface at a keystroke; typed letters do nothing until it is open.
// When the list closes the reader is back on the box, and a new choice is sent as its new value.
//
// The open list is the kit's pop-up surface with the kit's menu rows (MorviPopupSurface, a check
// mark on the current choice), under the box and inside the window.
ComboBox {
    id: box

    /// The entry the owner holds as chosen.
    property int selectedIndex: -1

    currentIndex: box.selectedIndex
    font: MorviTypography.body

    // Wide enough for its longest text, in whichever language: Qt measures texts only for a box
    // that edits, and this one shows its choice as plain text.
    // Measured again when the texts, their number or the font change.
    readonly property real widestTextWidth: box.measureWidest(box.model, box.count, textMeasure.font)
    function measureWidest(texts, count, font) {
        let widest = 0
        for (let i = 0; i < count; ++i)
            widest = Math.max(widest, textMeasure.advanceWidth(box.textAt(i)))
        return Math.ceil(widest) + 1
    }
    FontMetrics {
        id: textMeasure
        font: box.font
    }
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            Math.max(implicitContentWidth, box.widestTextWidth) + leftPadding + rightPadding)

    // Shows the owner's choice again once the box has changed its own index (a new list of texts,
    // or a choice the owner did not take).
    function showSelected() {
        if (box.currentIndex !== box.selectedIndex)
            box.currentIndex = Qt.binding(() => box.selectedIndex)
    }
    // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
    onModelChanged: Qt.callLater(box.showSelected) // qmllint disable
    onCountChanged: Qt.callLater(box.showSelected) // qmllint disable
    onActivated: Qt.callLater(box.showSelected) // qmllint disable

    function toggleList() {
        if (box.popup.visible) {
            box.popup.close()
        } else {
            // The keys then move through the list, as after a click.
            box.forceActiveFocus(Qt.OtherFocusReason)
            box.popup.open()
        }
    }

    Accessible.description: box.displayText
    // A screen reader on the box hears the new choice as its value.
    onDisplayTextChanged: AccessibleAnnouncer.valueChanged(box)
    Accessible.onPressAction: box.toggleList()
    // Says its choice as its value, and whether its list is open.
    Component.onCompleted: AccessibleAnnouncer.describeDropDown(box)
    // Return and Enter open the closed list as Space does. Qt's box closes an open list on the
    // release of Return, so the release of the press that opened it is kept from the box: the list
    // opened by Return stays open.
    property bool openedByKey: false
    Keys.onPressed: (event) => {
        if (box.popup.visible || (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)))
            return
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (!event.isAutoRepeat) {
                box.openedByKey = true
                box.popup.open()
            }
            event.accepted = true
            return
        // The arrows, Home and End on the closed box open the list on the current choice instead
        // of changing the choice unseen; the choice is then made in the list as after a click.
        case Qt.Key_Up:
        case Qt.Key_Down:
        case Qt.Key_Home:
        case Qt.Key_End:
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            box.popup.open()
            event.accepted = true
            return
        default:
            // Typed letters move the highlight in the open list only: on the closed box they
            // would change the choice unseen. Only what prints is kept: Escape, Backspace and the
            // like carry a control character as their text, and Escape kept here never reached the
            // sheet or dialog around the box, which it is meant to close.
            if (box.printable(event.text) && !(event.modifiers & Qt.AltModifier))
                event.accepted = true
        }
    }
    function printable(text) {
        return text.length > 0 && text.trim().length > 0 && text.charCodeAt(0) >= 0x20 && text.charCodeAt(0) !== 0x7f
    }
    Keys.onReleased: (event) => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && box.openedByKey) {
            event.accepted = true
            if (!event.isAutoRepeat)
                box.openedByKey = false
        }
    }

    delegate: T.ItemDelegate {
        id: entry
        required property int index
        required property var modelData
        readonly property bool chosen: box.currentIndex === entry.index // qmllint disable unqualified
        // Found by name in tests and by the screenshot tool's clicks.
        objectName: box.objectName + "Entry_" + entry.index // qmllint disable unqualified

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
        topPadding: 10
        bottomPadding: 10
        leftPadding: 12
        rightPadding: 14
        text: box.textRole ? entry.modelData[box.textRole] : entry.modelData // qmllint disable unqualified
        highlighted: box.highlightedIndex === entry.index // qmllint disable unqualified
        // Only a pointer that moved over the open list highlights what it is over: a list that
        // opens under a resting pointer keeps the current choice highlighted for the keys.
        hoverEnabled: box.hoverEnabled && pointerMotion.moved // qmllint disable unqualified
        focusPolicy: Qt.NoFocus

        Accessible.role: Accessible.ListItem
        Accessible.name: entry.text
        Accessible.selectable: true
        Accessible.selected: entry.chosen
        Accessible.focusable: true
        Accessible.focused: entry.highlighted
        // The box takes the click of its entries: it chooses, closes the list and says activated.
        Accessible.onPressAction: entry.clicked()
        onHighlightedChanged: if (entry.highlighted && box.popup.visible) AccessibleAnnouncer.focusMoved(entry) // qmllint disable unqualified

        // The kit's menu row: the current choice carries the check mark, as in every menu.
        contentItem: Text {
            leftPadding: 32
            text: entry.text
            textFormat: Text.PlainText
            font: MorviTypography.styled(MorviTypography.Body, entry.chosen ? Font.DemiBold : Font.Normal)
            color: MorviColors.label
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            SymbolIcon {
                objectName: "menuCheckMark"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.chosen
                name: "checkmark"
                size: 15
                color: MorviColors.accent
            }
        }
        background: MorviPopupRowBackground {
            lit: entry.highlighted || entry.down
        }
    }

    // The closed box in the kit's look, in both themes: the choice in the label colour and a
    // chevron at the trailing end, on a rounded field (a flat box, inside a form's row, draws no
    // field of its own). Keyboard focus shows as the accent ring.
    implicitHeight: 44
    leftPadding: box.flat ? 8 : 12
    rightPadding: box.indicator.width + (box.flat ? 8 : 12) + 6

    contentItem: Text {
        text: box.displayText
        textFormat: Text.PlainText
        font: box.font
        color: box.enabled ? MorviColors.label : MorviColors.secondaryLabel
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    indicator: SymbolIcon {
        objectName: "comboBoxChevron"
        x: box.width - width - (box.flat ? 8 : 12)
        y: (box.height - height) / 2
        name: "chevron.down"
        size: 13
        color: MorviColors.secondaryLabel
        rotation: box.popup.visible ? 180 : 0
    }

    background: Rectangle {
        objectName: "comboBoxField"
        // A flat box is as wide as its texts, as the kit's picker button is.
        implicitWidth: box.flat ? 0 : 140
        implicitHeight: 44
        radius: 10
        // A flat box answers the pointer as the kit's picker button, whose look it shares.
        color: box.flat ? (box.down ? MorviColors.systemGray5 : box.hovered ? MorviColors.disabledFill : "transparent")
                        : box.down ? MorviColors.systemGray5
                        : (MorviColors.dark ? MorviColors.tertiaryBackground : MorviColors.background)
        border.width: box.visualFocus ? 2 : (box.flat ? 0 : 1)
        border.color: box.visualFocus ? MorviColors.accent : MorviColors.separator
    }

    // Qt 6.4's qmllint flags any id under the box's deferred popup, though the box builds
    // its popup as it completes either way.
    popup: T.Popup { // qmllint disable deferred-property-id
        id: listPopup
        // As wide as the box, with room for the check mark beside a flat box's texts, and inside
        // the window; under a box in the window's trailing half its trailing edge is the box's.
        width: Math.min(Math.max(box.width + (box.flat ? 44 : 0), 180), box.Window.width - leftMargin - rightMargin)
        onAboutToShow: {
            pointerMotion.reset()
            const boxX = box.mapToItem(null, 0, 0).x
            listPopup.x = boxX + box.width / 2 > box.Window.width / 2 ? box.width - listPopup.width : 0
        }
        // Under the box, clear of it; above it where the window leaves no room below.
        y: box.height + 4
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         box.Window.height - topMargin - bottomMargin)
        margins: 8
        padding: 6

        // The open list is a dialog named as its box is.
        readonly property string accessibleName: box.Accessible.name
        onAccessibleNameChanged: AccessibleAnnouncer.nameDialog(listPopup, listPopup.accessibleName)
        Component.onCompleted: AccessibleAnnouncer.nameDialog(listPopup, listPopup.accessibleName)
        onVisibleChanged: {
            AccessibleAnnouncer.dropDownToggled(box)
            // Closed, the reader is back on the box, which says the choice it now shows.
            if (!listPopup.visible && box.activeFocus)
                AccessibleAnnouncer.focusMoved(box)
        }

        // Announces the entry the list opens on: the chosen one, already highlighted.
        onOpened: {
            const shown = list.itemAtIndex(box.highlightedIndex)
            if (shown)
                AccessibleAnnouncer.focusMoved(shown)
        }

        // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
        // builds it as it completes either way; an item handed over would land in the popup's content.
        contentItem: ListView { // qmllint disable deferred-property-id
            id: list
            objectName: "comboBoxList"
            clip: true
            implicitHeight: contentHeight
            model: box.delegateModel
            currentIndex: box.highlightedIndex
            highlightRangeMode: ListView.ApplyRange
            highlightMoveDuration: 0
            spacing: 2
            Accessible.role: Accessible.List
            Accessible.name: box.Accessible.name
            T.ScrollBar.vertical: ScrollBar {}
            PointerMotion {
                id: pointerMotion
            }
        }

        background: MorviPopupSurface {}
    }
}
