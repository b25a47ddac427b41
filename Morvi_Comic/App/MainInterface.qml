import QtQuick
import MorviUI
import MorviComic

// The signed-in interface as the gate shows it: the router with the optional-update sheet over
// it. The sheet belongs here, so it goes when a forced update or a sign-out replaces the interface.
Item {
    id: root
    required property RootViewModel viewModel

    // Takes the sheets down at once, before the interface leaves the window.
    property bool sheetsAllowed: true
    function dismissSheets() {
        if (sheetLoader.item)
            sheetLoader.item.dismissNow()
        routerView.dismissSheets()
        sheetsAllowed = false
    }

    AppRouterView {
        id: routerView
        objectName: "routerView"
        anchors.fill: parent
        router: root.viewModel.router
    }

    // A sheet finds its window when it is made, so it is made once the interface has one.
    Loader {
        id: sheetLoader
        active: root.Window.window !== null && root.sheetsAllowed
        sourceComponent: AppUpdateOptionalSheet {
            objectName: "optionalUpdateSheet"
            parent: root
            versionText: root.viewModel.updateVersionText
            hasReleaseNotes: root.viewModel.updateHasReleaseNotes
            releaseNotesTitle: root.viewModel.updateReleaseNotesTitle
            releaseNotesContent: root.viewModel.updateReleaseNotesContent
            canUpdate: root.viewModel.updateCanUpdate
            onUpdate: root.viewModel.openUpdate()
            onLater: root.viewModel.later()
            // A swipe or a tap outside closes it without Later: that puts the update off as well.
            onClosed: if (root.viewModel.showOptionalUpdate) root.viewModel.setOptionalUpdatePresented(false)
        }
        onLoaded: root.syncSheet()
    }

    function syncSheet() {
        const sheet = sheetLoader.item
        if (!sheet)
            return
        if (viewModel.showOptionalUpdate)
            sheet.open()
        else
            sheet.close()
    }

    Connections {
        target: root.viewModel
        function onShowOptionalUpdateChanged() { root.syncSheet() }
    }
}
