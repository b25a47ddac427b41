import QtQuick
import MorviUI
import MorviComic.Common

// Pull to refresh for any list. Put it next to the list (same parent), point `flickable` at it,
// bind `busy` to the flag of the load the refresh starts, and start that load in onRefresh:
//
//     PullToRefresh {
//         flickable: list
//         busy: viewModel.isLoading
//         onRefresh: viewModel.refresh()
//     }
//
// Pulling the list down past `threshold` and letting go refreshes; the spinner stays at the top
// until `busy` is false again. F5 or Ctrl+R does the same while the list is on screen.
Item {
    id: root

    required property Flickable flickable
    property alias busy: controller.busy
    property alias threshold: controller.threshold
    readonly property bool refreshing: controller.refreshing
    readonly property bool armed: controller.armed

    signal refresh()

    x: flickable.x
    y: flickable.y
    width: flickable.width
    height: indicator.height + 16
    z: flickable.z + 1

    // A screen reader cannot pull: the strip over the list's top is a "Refresh" button to it.
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Refresh")
    Accessible.onPressAction: controller.trigger()

    PullToRefreshController {
        id: controller
        objectName: "pullToRefreshController"
        enabled: root.enabled
        // verticalOvershoot is negative while the content is pulled down past its top.
        pullDistance: Math.max(0, -root.flickable.verticalOvershoot)
        dragging: root.flickable.dragging
        onRefreshRequested: root.refresh()
    }

    Rectangle {
        id: indicator
        objectName: "refreshIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: controller.refreshing ? 8 : Math.min(controller.pullDistance, root.threshold) - height
        width: 36
        height: 36
        radius: 18
        visible: controller.refreshing || controller.pullDistance > 0
        opacity: controller.refreshing ? 1 : controller.progress
        color: MorviColors.secondaryBackground
        border.width: 1
        border.color: MorviColors.separator

        Accessible.role: Accessible.Indicator
        Accessible.name: controller.refreshing ? qsTr("Refreshing") : qsTr("Pull to refresh")

        MorviSpinner {
            anchors.centerIn: parent
            size: 20
            color: MorviColors.accent
            running: controller.refreshing
            // While pulling, the spokes show how far is left to go.
            rotation: controller.refreshing ? 0 : controller.progress * 270
        }
    }

    Shortcut {
        // Qt 6.4's qmllint does not know the StandardKey enumeration that Shortcut takes.
        sequences: [StandardKey.Refresh, "Ctrl+R"] // qmllint disable unqualified
        enabled: root.enabled && root.flickable.visible
        onActivated: controller.trigger()
    }
}
