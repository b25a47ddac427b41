import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Search

// The filters sheet of a compact window: a private draft of the pending filters, "Clear" resets
// the draft, "Apply" hands it to the search and closes; closing any other way discards it.
MorviSheet {
    id: root
    accessibleName: qsTr("Filters")
    required property SearchViewModel viewModel
    height: parent ? parent.height * 0.85 : 600
    modal: true

    SearchFilterEditor { id: draft }
    /// The draft went to the search (Apply).
    signal applied()

    onAboutToShow: {
        draft.copyFrom(root.viewModel.pendingEditor)
        // Facets that failed are asked for again each time the sheet opens.
        root.viewModel.filtersWanted()
    }

    // A change of the pending filters made elsewhere while the sheet is open replaces the draft;
    // facets that arrive (the pending set takes them first) only add their chips, the edits made
    // so far stay.
    Connections {
        target: root.viewModel
        function onPendingFiltersChanged() { draft.copyFrom(root.viewModel.pendingEditor) }
    }
    Connections {
        target: root.viewModel.pendingEditor
        function onSectionsChanged() { draft.copyFacetsFrom(root.viewModel.pendingEditor) }
    }

    Item {
        anchors.fill: parent
        Keys.onEscapePressed: root.close()

        Item {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 52
            MorviBorderedButton {
                objectName: "filtersClear"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Clear")
                onClicked: draft.clearAll()
            }
            Text {
                anchors.centerIn: parent
                text: qsTr("Filters")
                font: MorviTypography.headline
                color: MorviColors.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MorviBorderedButton {
                objectName: "filtersApply"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Apply")
                font: MorviTypography.styled(MorviTypography.Body, Font.DemiBold)
                onClicked: {
                    root.viewModel.applyDraft(draft)
                    root.applied()
                    root.close()
                }
            }
        }

        Flickable {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentHeight: panel.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            SearchFacetPanel {
                id: panel
                x: 16
                y: 16
                width: parent.width - 32
                editor: draft
                namePrefix: "sheet_"
                error: root.viewModel.facetsError
                loading: root.viewModel.isFetchingFacets
                onRetry: root.viewModel.filtersWanted()
                cardColor: root.cardColor
            }
        }
    }
}
