import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Common
import MorviComic.ComicDetail

// The page behind a comic link in a comment: a spinner while the code is looked up, then the
// comic's page, built like every other; a failed lookup offers "Retry".
Item {
    id: root
    required property LinkedComicResolver resolver
    // Builds the comic page's view model; by default from the app's services.
    property var screens: ComicDetailPages
    property StackView stack: root.StackView.view
    property Item stackPage: root

    objectName: "linkedComicDetailView"

    // Shown again (a return from a pushed page) it does not look the code up a second time.
    function appearedAgain() {
        resolver.startResolve(false)
        if (page.item)
            page.item.viewModel.appeared()
    }
    StackView.onActivated: appearedAgain()
    Component.onCompleted: resolver.startResolve(false)

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    LoadingIndicator {
        objectName: "linkedComicLoading"
        anchors.centerIn: parent
        visible: !root.resolver.isResolved && !root.resolver.failedToResolve
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("Loading")
    }

    Column {
        objectName: "linkedComicError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 400)
        spacing: 16
        visible: !root.resolver.isResolved && root.resolver.failedToResolve
        Text {
            width: parent.width
            text: qsTr("Something went wrong. Please try again.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        MorviBorderedButton {
            objectName: "linkedComicRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Retry")
            focusPolicy: Qt.StrongFocus
            Accessible.onPressAction: root.resolver.startResolve(true)
            onClicked: root.resolver.startResolve(true)
            Keys.onReturnPressed: root.resolver.startResolve(true)
            Keys.onEnterPressed: root.resolver.startResolve(true)
        }
    }

    Loader {
        id: page
        objectName: "linkedComicPage"
        anchors.fill: parent
    }
    Connections {
        target: root.resolver
        // Built once, for the first id found; it lives as long as this page.
        function onResolvedComicIdChanged() {
            if (page.status !== Loader.Null)
                return
            page.setSource(Qt.resolvedUrl("ComicDetailView.qml"), {
                "viewModel": root.screens.createViewModel(root.resolver.resolvedComicId, page),
                "stack": root.stack,
                "stackPage": root.stackPage
            })
            // Inside a stack page the inner page leaves its appearances to this one: this is its first.
            if (root.stack && page.item)
                page.item.viewModel.appeared()
        }
    }
}
