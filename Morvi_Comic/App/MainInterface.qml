import QtQuick
import MorviUI
import MorviComic
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The signed-in interface as the gate shows it: the router with the optional-update sheet over
// it. The sheet belongs here, so it goes when a forced update or a sign-out replaces the interface.
Item {
    id: root
    required property RootViewModel viewModel

    // Takes the sheets and covers (the reader) down at once, before the interface leaves the
    // window: nothing opened over it may stay over the sign-in or the update screen.
    property bool sheetsAllowed: true
    function dismissSheets() {
        if (sheetLoader.item)
            (sheetLoader.item as AppUpdateOptionalSheet).dismissNow()
        routerView.dismissSheets()
        ScreenCovers.closeAll()
        sheetsAllowed = false
    }

    function focusShownScreen() { routerView.focusShownScreen() }

    AppRouterView {
        id: routerView
        objectName: "routerView"
        anchors.fill: parent
        router: root.viewModel.router
    }

    // A sheet finds its window when it is made, so it is made once the interface has one, and
    // only once there is an update to offer: most starts never show it.
    MorviFirstUseLoader {
        id: sheetLoader
        wanted: root.viewModel.showOptionalUpdate
        allowed: root.Window.window !== null && root.sheetsAllowed
        sourceComponent: AppUpdateOptionalSheet {
            objectName: "optionalUpdateSheet"
            parent: root // qmllint disable unqualified
            versionText: root.viewModel.updateVersionText // qmllint disable unqualified
            hasReleaseNotes: root.viewModel.updateHasReleaseNotes // qmllint disable unqualified
            releaseNotesTitle: root.viewModel.updateReleaseNotesTitle // qmllint disable unqualified
            releaseNotesContent: root.viewModel.updateReleaseNotesContent // qmllint disable unqualified
            canUpdate: root.viewModel.updateCanUpdate // qmllint disable unqualified
            onUpdate: root.viewModel.openUpdate() // qmllint disable unqualified
            onLater: root.viewModel.later() // qmllint disable unqualified
            // A swipe or a tap outside closes it without Later: that puts the update off as well.
            onClosed: if (root.viewModel.showOptionalUpdate) root.viewModel.setOptionalUpdatePresented(false) // qmllint disable unqualified
        }
        onLoaded: root.syncSheet()
    }

    function syncSheet() {
        const sheet = sheetLoader.item as AppUpdateOptionalSheet
        if (!sheet)
            return
        if (root.viewModel.showOptionalUpdate)
            sheet.open()
        else
            sheet.close()
    }

    Connections {
        target: root.viewModel
        function onShowOptionalUpdateChanged() { root.syncSheet() }
    }
}
