import QtQuick
import MorviUI
import MorviComic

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
            profileLoader.item.dismissNow()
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
        MainTabLayout { router: root.router }
    }

    Component {
        id: splitLayout
        MainSplitLayout { router: root.router }
    }

    // A sheet finds its window when it is made, so it is made once the interface has one.
    Loader {
        id: profileLoader
        active: root.Window.window !== null && root.sheetsAllowed
        sourceComponent: ProfileSheet {
            objectName: "profileSheet"
            parent: root
            router: root.router
        }
    }
}
