import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Search
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The search destination's root page. Nothing typed or searched: the categories; typing:
// suggestions; once something is searched or filtered: the results. The search field sends every
// edit to the view model, Enter searches, Cancel and Escape reset the search. The view models live
// with the shell, so a resize that switches layouts keeps the search as it is.
FocusScope {
    id: root
    required property SearchViewModel viewModel
    /// The stack the destination is the root of: comics and categories open on it.
    property T.StackView stack: null
    property CategoryGridModel categoryGrid: null
    /// A regular-width window: two grid columns, and the filters beside the results where the
    /// results keep a usable width next to them (else behind the filter button, in a sheet).
    property bool regularWidth: false
    readonly property real filterPanelWidth: 300
    property bool showsProfileButton: false
    property var avatarUrl: undefined
    property var avatarPreviewData: undefined
    signal profileTapped()

    readonly property int mode: viewModel.contentMode
    readonly property bool panelFits: regularWidth && MorviLayout.panelFitsBeside(width, filterPanelWidth)
    readonly property bool wideResults: mode === SearchViewModel.ResultList && panelFits
    /// Where the filters can stand beside the results, the screen's column is that much wider than
    /// the readable width, so that the results beside the panel keep the readable width; the field
    /// and the categories take the same column whether or not results show, and never jump.
    readonly property real columnBeside: panelFits ? filterPanelWidth + MorviLayout.panelSpacing : 0

    objectName: "searchView"

    function openComic(comicId) {
        ScreenFactory.push(root.stack, "comicDetail", { comicId: comicId })
    }
    function openCategory(index) {
        const category = root.categoryGrid.categoryAt(index)
        ScreenFactory.push(root.stack, "categoryComics", { category: category })
    }

    ScreenAppearance {
        screen: root
        onAppeared: {
            root.viewModel.screenAppeared()
            if (root.categoryGrid && root.mode === SearchViewModel.Browse)
                root.categoryGrid.appeared()
        }
    }
    onModeChanged: if (mode === SearchViewModel.Browse && categoryGrid && visible) categoryGrid.appeared()

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    MorviDestinationHeader {
        id: header
        width: parent.width
        title: root.viewModel.screenTitle
        titleName: "searchTitle"
        // In line with the field and the results under it, whose column is wider by the panel.
        margin: MorviLayout.readableInset(width, root.columnBeside)
        showsAvatar: root.showsProfileButton && root.mode !== SearchViewModel.ResultList
        avatarUrl: root.avatarUrl
        avatarPreviewData: root.avatarPreviewData
        onAvatarTapped: root.profileTapped()
        T.AbstractButton {
            id: filterButton
            objectName: "filterButton"
            visible: root.mode === SearchViewModel.ResultList && !root.wideResults
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 44
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Filters")
            // What the filled symbol shows a sighted reader, and what the filters bring: the
            // keys come back here from the filter sheet as its results arrive.
            Accessible.description: {
                const on = root.viewModel.hasNonDefaultFilters ? qsTr("Filters are on") : ""
                const count = root.viewModel.resultCount > 0 ? root.viewModel.resultCountText : ""
                return on.length > 0 && count.length > 0 ? on + ", " + count : on + count
            }
            Accessible.onPressAction: filterButton.clicked()
            Keys.onReturnPressed: filterButton.clicked()
            onClicked: filtersSheet.open()
            contentItem: SymbolIcon {
                name: root.viewModel.hasNonDefaultFilters ? "line.3.horizontal.decrease.circle.fill"
                                                           : "line.3.horizontal.decrease.circle"
                size: 26
                color: MorviColors.dark ? MorviColors.accent : MorviColors.primary
            }
            background: Rectangle {
                radius: 22
                color: "transparent"
                border.width: filterButton.visualFocus ? 2 : 0
                border.color: MorviColors.accent
            }
        }
    }

    Row {
        id: fieldRow
        anchors.top: header.bottom
        // Under the title, in the readable column the categories, the suggestions, the results
        // and the filter panel share, centred like the lists.
        x: MorviLayout.readableInset(parent.width, root.columnBeside)
        width: MorviLayout.readableColumnWidth(parent.width, root.columnBeside)
        spacing: 8
        TextField {
            id: field
            objectName: "searchField"
            width: parent.width - (cancel.visible ? cancel.width + parent.spacing : 0)
            placeholderText: qsTr("Search comics...")
            focus: true
            implicitHeight: 40
            leftPadding: 12
            font: MorviTypography.body
            color: MorviColors.label
            placeholderTextColor: MorviColors.placeholderLabel
            background: Rectangle {
                radius: 10
                color: MorviColors.secondaryBackground
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? MorviColors.accent : MorviColors.fieldStroke
            }
            inputMethodHints: Qt.ImhNoPredictiveText
            // What the service takes as a query; a paste of far more is cut, never laid out whole.
            maximumLength: 500
            Accessible.role: Accessible.EditableText
            // Named by a label of its own: the placeholder is gone as soon as there is a query.
            Accessible.name: qsTr("Search")
            // Its query is its value; the placeholder is said only while there is none. Qt's field
            // writes its placeholder over the description once it has one: bound again after.
            readonly property string spokenHint: field.text.length > 0
                ? qsTr("At most %1 characters.").arg(field.maximumLength) : field.placeholderText
            Accessible.description: field.spokenHint
            // Only the user's edits reach the view model: text set from code (a chosen suggestion,
            // a reset) must not start suggestions again.
            onTextEdited: root.viewModel.updateDraftQuery(text)
            onAccepted: root.viewModel.submit()
            Keys.onEscapePressed: root.cancelSearch()
            // The search outlives the page (a switch of sections or layouts builds it anew): the
            // field shows the query the shown results belong to.
            Component.onCompleted: {
                field.text = root.viewModel.draftQuery
                Accessible.description = Qt.binding(() => field.spokenHint)
            }
            Connections {
                target: root.viewModel
                function onDraftQueryChanged() {
                    if (field.text !== root.viewModel.draftQuery)
                        field.text = root.viewModel.draftQuery
                }
            }
        }
        MorviBorderedButton {
            id: cancel
            objectName: "searchCancel"
            visible: field.activeFocus || root.mode !== SearchViewModel.Browse
            text: qsTr("Cancel")
            onClicked: root.cancelSearch()
        }
    }

    function cancelSearch() {
        root.viewModel.reset()
        field.focus = false
        root.forceActiveFocus()
        // A reader hears where the search starts again.
        AccessibleAnnouncer.screenShown(root)
    }

    Item {
        id: content
        anchors.top: fieldRow.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Loader {
            anchors.fill: parent
            active: root.mode === SearchViewModel.Browse && root.categoryGrid !== null
            sourceComponent: CategoryGridView {
                grid: root.categoryGrid // qmllint disable unqualified
                minimumColumns: root.regularWidth ? 2 : 3 // qmllint disable unqualified
                columnBeside: root.columnBeside // qmllint disable unqualified
                onOpenCategory: index => root.openCategory(index) // qmllint disable unqualified
            }
        }

        Flickable {
            objectName: "suggestions"
            anchors.fill: parent
            visible: root.mode === SearchViewModel.Suggest
            contentHeight: suggestionColumn.implicitHeight + 16
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: suggestionColumn
                width: parent.width
                Item {
                    visible: root.viewModel.isFetchingSuggestions || root.viewModel.suggestions.length === 0
                    width: 1
                    height: 60
                }
                LoadingIndicator {
                    visible: root.viewModel.isFetchingSuggestions
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                SearchSuggestionList {
                    visible: !root.viewModel.isFetchingSuggestions && root.viewModel.suggestions.length > 0
                    // Its rows inset their text by the page margin: that text starts and ends
                    // where the field does, not under Cancel beside it.
                    x: MorviLayout.readableInset(parent.width, root.columnBeside) - MorviLayout.pageMargin
                    width: field.width + 2 * MorviLayout.pageMargin
                    suggestions: root.viewModel.suggestions
                    onSelected: suggestion => root.viewModel.chooseSuggestion(suggestion)
                }
                ContentUnavailableView {
                    visible: !root.viewModel.isFetchingSuggestions && root.viewModel.suggestions.length === 0
                    width: parent.width
                    titleText: qsTr("Suggestions")
                    symbolName: "magnifyingglass"
                    descriptionText: qsTr("Tap Search to search comics")
                }
            }
        }

        SearchResultsArea {
            id: resultsArea
            anchors.fill: parent
            visible: root.mode === SearchViewModel.ResultList
            viewModel: root.viewModel
            wide: root.wideResults
            panelWidth: root.filterPanelWidth
            columnBeside: root.columnBeside
            onOpenComic: comicId => root.openComic(comicId)
        }
    }

    SearchFiltersSheet {
        id: filtersSheet
        parent: T.Overlay.overlay
        viewModel: root.viewModel
        // Results asked for by Apply are said by their count as they come, as on a wide window.
        onApplied: if (root.viewModel.resultsState === SearchViewModel.Searching) resultsArea.awaitResults()
    }
}
