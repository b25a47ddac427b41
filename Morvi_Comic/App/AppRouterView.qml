import QtQuick
import MorviUI
import MorviComic

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The main interface: a tab bar in a narrow window, a sidebar beside the destination in a wide
// one. Which destination is selected and whether the profile is open belong to the router, so
// they survive a resize across the threshold.
Item {
    id: root
    required property AppRouter router
    // False takes the profile sheet down (the interface is about to go).
    property bool sheetsAllowed: true
    function dismissSheets() {
        if (profileLoader.item)
            (profileLoader.item as ProfileSheet).dismissNow()
        sheetsAllowed = false
    }

    Binding {
        target: root.router
        property: "windowWidth"
        value: root.width
    }

    Loader {
        id: layout
        objectName: "routerLayout"
        anchors.fill: parent
        sourceComponent: root.router.splitLayout ? splitLayout : tabLayout
    }

    Component {
        id: tabLayout
        MainTabLayout { router: root.router } // qmllint disable unqualified
    }

    Component {
        id: splitLayout
        MainSplitLayout { router: root.router } // qmllint disable unqualified
    }

    // A sheet finds its window when it is made, so it is made once the interface has one.
    Loader {
        id: profileLoader
        active: root.Window.window !== null && root.sheetsAllowed
        sourceComponent: ProfileSheet {
            objectName: "profileSheet"
            parent: root // qmllint disable unqualified
            router: root.router // qmllint disable unqualified
        }
    }
}
