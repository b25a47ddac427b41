import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicDetail

// The page behind a comic link in a comment: a spinner while the code is looked up, then the
// comic's page, built like every other; a failed lookup offers "Retry". Until the comic's page
// shows (it has its own), a back button and Escape leave the page, whatever the lookup does.
FocusScope {
    id: root
    required property LinkedComicResolver resolver
    // Builds the comic page's view model; by default from the app's services.
    property var screens: ComicDetailPages
    property T.StackView stack: null
    property Item stackPage: root

    objectName: "linkedComicDetailView"
    focus: true
    readonly property bool canGoBack: stack !== null && stack.depth > 1

    function goBack() {
        if (root.canGoBack)
            root.stack.pop()
    }
    Keys.onEscapePressed: function(event) {
        event.accepted = root.canGoBack && page.status === Loader.Null
        if (event.accepted)
            root.goBack()
    }

    // The stack's first activation is the opening itself, already under way (the lookup, then the
    // comic's first load): answering it too would ask for everything twice when the lookup is
    // quicker than the push.
    property bool _opened: false
    // Shown again (a return from a pushed page) it does not look the code up a second time.
    function appearedAgain() {
        if (!root._opened) {
            root._opened = true
            return
        }
        resolver.startResolve(false)
        if (page.item)
            (page.item as ComicDetailView).viewModel.appeared()
    }
    StackView.onActivated: appearedAgain()
    Component.onCompleted: resolver.startResolve(false)

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    // Looking up or failed: the way back of every pushed page (the comic's page has its own).
    T.AbstractButton {
        id: backButton
        objectName: "backButton"
        x: 8
        y: 8
        visible: root.canGoBack && page.status === Loader.Null
        implicitWidth: 40
        implicitHeight: 36
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Back")
        Accessible.onPressAction: root.goBack()
        Keys.onReturnPressed: root.goBack()
        Keys.onEnterPressed: root.goBack()
        onClicked: root.goBack()
        background: MorviGlassBackground {
            cornerRadius: 18
            border.width: backButton.visualFocus ? 2 : 1
            border.color: backButton.visualFocus ? MorviColors.accent : MorviColors.fieldStroke
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                name: "chevron.left"
                size: 14
                color: MorviColors.label
            }
        }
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
            objectName: "linkedComicErrorText"
            text: root.resolver.failureText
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
            // Asking again for a code the service does not know cannot help.
            visible: root.resolver.canRetry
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
        focus: true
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
            if (page.item)
                page.item.focus = true
            // Inside a stack page the inner page leaves its appearances to this one: this is its first.
            if (root.stack && page.item)
                page.item.viewModel.appeared()
        }
    }
}
