import QtQuick

// Tells a screen each time it comes into view: when it is first shown, when it is on top of its
// navigation stack again (a pushed screen was popped), and when its tab or sidebar destination
// is selected again. Put one inside the screen:
//
//     ScreenAppearance { onAppeared: viewModel.load() }          // reload on every appearance
//     ScreenAppearance { onAppeared: viewModel.loadIfEmpty() }   // load when empty
//
// A screen is in view while it is effectively visible: a navigation stack hides the pages below
// its top one, and the tab layout hides the stacks of the other tabs.
Item {
    id: root

    /// The screen watched; by default the item this sits in.
    property Item screen: parent
    readonly property bool shown: root.screen !== null && root.screen.visible && internal.settled

    signal appeared()
    signal disappeared()

    width: 0
    height: 0

    QtObject {
        id: internal
        property bool wasShown: false
        // The first look waits for the turn that built the screen to end, so a page made in a
        // hidden tab is not taken for a shown one before its layout hides it.
        property bool settled: false
    }

    onShownChanged: {
        if (root.shown && !internal.wasShown) {
            internal.wasShown = true
            root.appeared()
        } else if (!root.shown && internal.wasShown) {
            internal.wasShown = false
            root.disappeared()
        }
    }

    // The screen may be gone by that turn (a sign-out tears the interface down at once).
    // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
    Component.onCompleted: Qt.callLater(() => { if (internal) internal.settled = true }) // qmllint disable
}
