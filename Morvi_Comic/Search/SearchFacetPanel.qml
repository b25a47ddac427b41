import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Search
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// What a filter set offers to edit: the sort card, the "Completed" switch
// and one section of toggle chips per facet group with buckets, or a note that there are none.
Column {
    id: root
    required property SearchFilterEditor editor
    property bool showsSort: true
    /// Where a chosen order searches at once (the wide panel) it is handed on here instead of
    /// being written to the editor's filters.
    property bool sortActsAtOnce: false
    signal sortChosen(int index)
    /// Tells the sheet's chips from the inline panel's (both may exist at once).
    property string namePrefix: ""
    /// Why the facets could not be fetched ("" when they were): said with Retry instead of the
    /// note that there are none.
    property string error: ""
    /// The facets are on their way: until they come the panel says so, rather than calling the
    /// filters unavailable before the service has said anything.
    property bool loading: false
    signal retry()
    /// The ground of the sort and "Completed" cards: a sheet gives its own (see MorviSheet).
    property color cardColor: MorviColors.secondaryBackground
    // The brand purple as the kit draws words in it (lifted in dark mode).
    readonly property color selectedInk: MorviColors.primaryText
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    // The chip to give the focus back to once the groups are made anew.
    property string _refocus: ""
    spacing: 20

    Rectangle {
        objectName: root.namePrefix + "sortCard"
        visible: root.showsSort
        width: root.width
        height: sortColumn.implicitHeight + 32
        radius: 16
        color: root.cardColor
        Column {
            id: sortColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            Text {
                text: qsTr("Sort")
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
            }
            // The kit's one look for a choice of one: the order in use with its chevron.
            MorviComboBox {
                objectName: "sortPicker"
                flat: true
                x: -8
                width: Math.min(implicitWidth, parent.width + 8)
                model: root.editor.sortOrderLabels
                selectedIndex: root.editor.sortOrder
                Accessible.name: qsTr("Sort")
                onActivated: index => {
                    if (root.sortActsAtOnce)
                        root.sortChosen(index)
                    else
                        root.editor.sortOrder = index
                }
            }
        }
    }

    Rectangle {
        objectName: root.namePrefix + "completedCard"
        width: root.width
        height: completed.implicitHeight + 32
        radius: 16
        color: root.cardColor
        MorviSwitch {
            id: completed
            objectName: "completedSwitch"
            x: 16
            y: 16
            width: parent.width - 32
            text: qsTr("Completed")
            checked: root.editor.finishedOn
            onToggled: root.editor.finishedOn = checked
        }
    }

    ErrorStateView {
        objectName: root.namePrefix + "facetsError"
        visible: root.error.length > 0
        width: root.width
        message: root.error
        onRetryAction: root.retry()
    }

    LoadingIndicator {
        objectName: root.namePrefix + "facetsLoading"
        visible: root.loading && !root.editor.hasAnyFacet && root.error.length === 0
        width: root.width
        height: implicitHeight + 24
        text: qsTr("Loading filters")
    }

    ContentUnavailableView {
        visible: !root.loading && !root.editor.hasAnyFacet && root.error.length === 0
        width: root.width
        titleText: qsTr("Filters unavailable")
        symbolName: "line.3.horizontal.decrease.circle"
        descriptionText: qsTr("Tap Search to search comics")
    }

    Repeater {
        model: root.editor.sections
        delegate: Column {
            id: section
            required property var modelData
            width: root.width // qmllint disable unqualified
            spacing: 12
            Text {
                text: section.modelData.title
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            WrappingFlowLayout {
                width: section.width
                spacing: 8
                Repeater {
                    model: section.modelData.chips
                    delegate: T.AbstractButton {
                        id: chip
                        required property var modelData
                        objectName: root.namePrefix + "chip_" + section.modelData.key + "_" + modelData.key // qmllint disable unqualified
                        checkable: true
                        checked: modelData.selected
                        focusPolicy: Qt.StrongFocus
                        implicitWidth: chipRow.implicitWidth + 24
                        implicitHeight: chipRow.implicitHeight + 16
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: modelData.label
                        Accessible.description: modelData.count
                        Accessible.checked: modelData.selected
                        Accessible.onPressAction: chip.clicked()
                        Accessible.onToggleAction: chip.clicked()
                        Keys.onReturnPressed: chip.clicked()
                        Keys.onEnterPressed: chip.clicked()
                        onClicked: {
                            // Toggled, the groups are made anew: the chip made in this one's place
                            // takes the focus back, so the keys stay where the reader is.
                            root._refocus = chip.activeFocus ? chip.objectName : "" // qmllint disable unqualified
                            root.editor.toggle(section.modelData.key, modelData.key) // qmllint disable unqualified
                        }
                        Component.onCompleted: {
                            if (root._refocus.length > 0 && root._refocus === chip.objectName) { // qmllint disable unqualified
                                root._refocus = "" // qmllint disable unqualified
                                chip.forceActiveFocus(Qt.TabFocusReason)
                            }
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: chip.modelData.selected ? root.faded(root.selectedInk, 0.12) : MorviColors.background
                            MorviHoverTint {
                                objectName: "rowHover"
                                radius: parent.radius
                            }
                            border.width: chip.visualFocus ? 2 : 1
                            // Edges the eye finds (3:1 on the ground), the chosen ones in their ink.
                            border.color: chip.visualFocus ? MorviColors.accent
                                : chip.modelData.selected ? root.selectedInk
                                : MorviColors.fieldStroke
                        }
                        // Built beside and handed over: an id inside the deferred contentItem would make it immediate
                        // anyway.
                        contentItem: chipContent
                        Item {
                            id: chipContent
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 8
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData.label
                                    textFormat: Text.PlainText
                                    font: MorviTypography.caption
                                    color: chip.modelData.selected ? root.selectedInk : MorviColors.label
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData.count
                                    textFormat: Text.PlainText
                                    font: MorviTypography.caption2
                                    color: chip.modelData.selected ? root.selectedInk : MorviColors.secondaryLabel
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
