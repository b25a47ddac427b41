import QtQuick
import MorviUI

// The foot of every paged list, after its last row: a spinner while the next page is on its way;
// once a next page failed, why (already in the app's language) with a Retry button; nothing (no
// height) otherwise. The owner keeps the failed page's token, so Retry asks for the same page
// again, as the end of the list coming into view does.
//
//     footer: PagedListFooter {
//         width: list.width
//         loading: model.isLoadingMore
//         failed: model.hasFailedPage
//         message: model.failedPageError
//         onRetry: model.retry()
//     }
//
// `orientation: Qt.Horizontal` lays it out for a strip that pages to the right: a narrow column
// as tall as the strip's cards.
Item {
    id: root

    property bool loading: false
    property bool failed: false
    property string message: ""
    property int orientation: Qt.Vertical
    signal retry()

    readonly property bool _horizontal: root.orientation === Qt.Horizontal
    readonly property bool _shown: root.loading || root.failed

    implicitWidth: !root._shown ? 0 : root._horizontal ? 160 : failure.implicitWidth
    implicitHeight: !root._shown ? 0 : root.failed ? failure.implicitHeight + 24 : spinner.implicitHeight + 24
    visible: root._shown

    LoadingIndicator {
        id: spinner
        objectName: "pageLoadingFooter"
        anchors.centerIn: parent
        visible: root.loading && !root.failed
        running: visible
    }

    Column {
        id: failure
        objectName: "pageFailedFooter"
        anchors.centerIn: parent
        width: root._horizontal ? root.width - 16 : Math.min(root.width - 32, 480)
        spacing: 8
        visible: root.failed

        // Announced as an alert, as the error view is.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.message

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            width: Math.min(implicitWidth, failure.width)
            SymbolIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle"
                size: 16
                color: MorviColors.secondaryLabel
            }
            Text {
                objectName: "pageFailedText"
                width: Math.min(implicitWidth, failure.width - icon.width - 8)
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: MorviTypography.footnote
                color: MorviColors.secondaryLabel
            }
        }
        MorviBorderedButton {
            objectName: "pageRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Retry")
            onClicked: root.retry()
        }
    }
}
