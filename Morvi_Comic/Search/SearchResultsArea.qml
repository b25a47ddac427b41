import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Search
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The results of a submitted search: the count, one body per results state, the cards with a
// sponsored row after every 20th, the next page asked for when the last card comes into view. A
// wide window puts the pending filters beside them, the sort order first (the filter button that
// carries it on a narrow window is not there), with their own "Clear" and "Apply".
Item {
    id: root
    required property SearchViewModel viewModel
    property bool wide: false
    property real panelWidth: 300
    /// How much wider than the readable width the screen's column is (see SearchView).
    property real columnBeside: 0
    readonly property int state: viewModel.resultsState
    readonly property bool hasRows: viewModel.resultCount > 0
    readonly property ListView list: resultList
    signal openComic(string comicId)

    /// The results being searched for now were asked for by the reader (filters applied): they
    /// are said by their count as they arrive, even where results were shown before them.
    function awaitResults() { resultsColumn._awaited = true }

    // The keys (and a reader's attention) go to the first result.
    function focusFirstResult() {
        resultList.positionViewAtBeginning()
        const first = resultList.itemAtIndex(0)
        // The delegate's first child is its card; the delegate's type is local to the list.
        // qmllint disable
        const card = first && first.children.length > 0 ? first.children[0] : null
        // qmllint enable
        if (card)
            card.forceActiveFocus(Qt.TabFocusReason)
    }

    Column {
        id: panel
        visible: root.wide
        // The panel and the results beside it share the pane's readable column, where the
        // search field above them stands.
        x: MorviLayout.readableInset(root.width, root.columnBeside)
        width: root.wide ? root.panelWidth : 0
        height: parent.height
        spacing: 16
        // The first stop in the panel: a keyboard or screen reader goes past every facet to the
        // results in one press, rather than through dozens of Tab stops. It shows only while it
        // has the keyboard; the rest of the time its slot is closed (the button stays shown, so a
        // screen reader finds it and Tab lands on it).
        Item {
            id: skipSlot
            width: skip.width
            height: skip.activeFocus ? skip.height : 0
            clip: true
            MorviBorderedButton {
                id: skip
                objectName: "skipToResults"
                text: qsTr("Skip to Results")
                enabled: root.hasRows
                onClicked: root.focusFirstResult()
            }
        }
        Flickable {
            width: parent.width
            height: parent.height - buttons.height - skipSlot.height - 32
            contentHeight: facets.implicitHeight + 16
            clip: true
            // A chip for every bucket is made, and together they draw as one batch of about
            // 280 kB. Qt 6.4's renderer pools its batches with their buffers and never shrinks
            // them, and at each search that batch landed in another pooled one: the window's pool
            // grew by its size per visit. In a layer of its own, the panel's batches live in the
            // layer's renderer, which goes with the panel.
            layer.enabled: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            SearchFacetPanel {
                id: facets
                y: 8
                width: parent.width
                editor: root.viewModel.pendingEditor
                namePrefix: "panel_"
                sortActsAtOnce: true
                onSortChosen: index => root.viewModel.applySortOrder(index)
                error: root.viewModel.facetsError
                loading: root.viewModel.isFetchingFacets
                onRetry: root.viewModel.filtersWanted()
            }
        }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            MorviBorderedButton {
                objectName: "panelClear"
                text: qsTr("Clear")
                enabled: root.viewModel.pendingEditor.canClearLists
                onClicked: root.viewModel.pendingEditor.clearKeepingSortOrder()
            }
            MorviBorderedButton {
                objectName: "panelApply"
                text: qsTr("Apply")
                enabled: root.viewModel.pendingDiffersFromApplied
                onClicked: root.viewModel.apply()
            }
        }
    }

    Item {
        id: resultsColumn
        // In the readable column: beside the panel to the column's end, or the whole column.
        x: root.wide ? panel.x + panel.width + MorviLayout.panelSpacing
                     : MorviLayout.readableInset(root.width, root.columnBeside)
        width: MorviLayout.readableInset(root.width, root.columnBeside)
               + MorviLayout.readableColumnWidth(root.width, root.columnBeside) - x
        height: root.height

        Text {
            id: countHeader
            objectName: "resultCount"
            y: 8
            // Only over results: with none, "No Results" below says it, and a bare "Results" over
            // it said nothing.
            visible: root.hasRows
            text: root.viewModel.resultCountText
            font: MorviTypography.caption
            color: MorviColors.secondaryLabel
            // The head of the results: a reader hears their count as they arrive and starts
            // from here.
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        // Results the reader asked for (a search, a filter applied) are announced by their count,
        // as a sighted reader sees them replace the old ones; the next page of a list already
        // shown is not.
        property bool _awaited: false
        Connections {
            target: root.viewModel
            function onResultsStateChanged() {
                if (root.state === SearchViewModel.Searching && !root.hasRows)
                    resultsColumn._awaited = true
                else if (resultsColumn._awaited && root.state !== SearchViewModel.Searching) {
                    resultsColumn._awaited = false
                    if (root.visible)
                        AccessibleAnnouncer.contentArrived(root.hasRows ? countHeader
                                                           : root.state === SearchViewModel.Error ? searchError : noResults)
                }
            }
        }

        EmptyStateView {
            id: noResults
            objectName: "noResults"
            Accessible.role: Accessible.Heading
            Accessible.name: titleText
            visible: root.state === SearchViewModel.Idle || root.state === SearchViewModel.Empty
            anchors.top: countHeader.bottom
            anchors.topMargin: 60
            width: parent.width
            title: qsTr("No Results")
            description: qsTr("Try a different search term or adjust filters.")
            systemImage: "magnifyingglass"
        }
        LoadingIndicator {
            objectName: "firstPageLoading"
            visible: root.state === SearchViewModel.Searching && !root.hasRows
            anchors.top: countHeader.bottom
            anchors.topMargin: 60
            anchors.horizontalCenter: parent.horizontalCenter
        }
        ErrorStateView {
            id: searchError
            objectName: "searchError"
            visible: root.state === SearchViewModel.Error
            anchors.top: countHeader.bottom
            anchors.topMargin: 60
            width: parent.width
            message: root.viewModel.resultsErrorMessage
            onRetryAction: root.viewModel.submit()
        }

        ListView {
            id: resultList
            objectName: "resultList"
            visible: root.hasRows && root.state !== SearchViewModel.Error
            anchors.top: countHeader.bottom
            anchors.topMargin: 16
            width: parent.width
            height: parent.height - y
            clip: true
            model: root.viewModel.results
            keyNavigationEnabled: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Column {
                id: row
                required property int index
                required property string comicId
                required property string title
                required property var authors
                required property string thumbnailUrl
                required property var categories
                required property var tags
                required property var totalReads
                required property var totalBookmarks
                required property var totalLikes
                width: resultList.width // qmllint disable unqualified

                SearchResultCard {
                    objectName: "result_" + row.comicId
                    width: parent.width
                    title: row.title
                    authors: row.authors
                    thumbnailUrl: row.thumbnailUrl
                    categories: row.categories
                    tags: row.tags
                    totalReads: row.totalReads
                    totalBookmarks: row.totalBookmarks
                    totalLikes: row.totalLikes
                    onClicked: root.openComic(row.comicId) // qmllint disable unqualified
                    onActiveFocusChanged: if (activeFocus) resultList.positionViewAtIndex(row.index, ListView.Contain) // qmllint disable unqualified
                }
                Loader {
                    active: root.viewModel.resultAd !== undefined && (row.index + 1) % 20 === 0 // qmllint disable unqualified
                    width: parent.width
                    sourceComponent: Item {
                        implicitHeight: adRow.implicitHeight + 16
                        AdListRow {
                            id: adRow
                            y: 8
                            width: parent.width
                            ad: root.viewModel.resultAd // qmllint disable unqualified
                        }
                    }
                }
            }
            NextPageTrigger {
                view: resultList
                count: root.viewModel.resultCount
                hasMore: root.viewModel.hasNextPage
                isLoading: root.state === SearchViewModel.Searching || root.viewModel.isLoadingMore
                failed: root.viewModel.hasFailedPage
                onNextPageWanted: root.viewModel.requestNextPage()
            }
            footer: PagedListFooter {
                width: resultList.width // qmllint disable unqualified
                loading: root.viewModel.isLoadingMore // qmllint disable unqualified
                failed: root.viewModel.hasFailedPage // qmllint disable unqualified
                message: root.viewModel.failedPageError // qmllint disable unqualified
                onRetry: root.viewModel.requestNextPage() // qmllint disable unqualified
            }
        }
    }
}
