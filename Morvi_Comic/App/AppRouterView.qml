import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The main interface: a tab bar in a narrow window, a sidebar beside the destination in a wide
// one. Which destination is selected, whether the profile is open and the shown destination's
// stack belong above the layout, so they survive a resize across the threshold.
Item {
    id: root
    required property AppRouter router
    // False takes the profile sheet down (the interface is about to go).
    property bool sheetsAllowed: true
    function dismissSheets() {
        // Loaded by its file, the sheet's type is known only at run time, so the linter cannot see
        // the function.
        // qmllint disable
        if (profileLoader.item)
            profileLoader.item.dismissNow()
        // qmllint enable
        sheetsAllowed = false
    }

    /// The shown destination's page takes the focus as a newly shown screen does (after signing
    /// in, the interface built ahead is shown without any page changing).
    function focusShownScreen() {
        for (let i = 0; i < destinations.count; ++i) {
            const tab = destinations.itemAt(i) as Loader
            // The loaded stack's type is known only at run time.
            // qmllint disable
            if (tab && tab.visible && tab.item && tab.item.currentItem)
                root.landedAt = AccessibleAnnouncer.screenShown(tab.item.currentItem)
            // qmllint enable
        }
    }
    // Where the reader was put on the destination shown last (null until then).
    property Item landedAt: null

    Binding {
        target: root.router
        property: "windowWidth"
        value: root.width
    }

    // Page Up / Page Down and the arrows scroll the shown page, unless what has the focus takes
    // them itself; from the tab bar or the sidebar too.
    KeyScroller {
        area: root
        content: stacks
    }

    // The chrome of the layout: a tab bar below the destinations, or a sidebar beside them.
    readonly property real sidebarWidth: Math.min(320, Math.max(220, root.width * 0.28))
    readonly property real tabBarHeight: 56
    Loader {
        id: layout
        objectName: "routerLayout"
        anchors.fill: parent
        // Above the stacks: the tab bar and the sidebar take their own presses whatever a page
        // draws or slides beyond its pane.
        z: 1
        sourceComponent: root.router.splitLayout ? splitLayout : tabLayout
    }

    Component {
        id: tabLayout
        MainTabLayout {
            router: root.router // qmllint disable unqualified
            barHeight: root.tabBarHeight // qmllint disable unqualified
        }
    }

    Component {
        id: splitLayout
        MainSplitLayout {
            router: root.router // qmllint disable unqualified
            sidebarWidth: root.sidebarWidth // qmllint disable unqualified
        }
    }

    // The destinations' navigation stacks live here, beside whichever chrome is shown, so a
    // change of layout leaves them and everything opened from them (a pushed page, a sheet, the
    // reader's cover) as they are. The router says which stacks exist: each tab's in the tab
    // layout, the selected destination's alone in the split layout.
    Item {
        id: stacks
        objectName: "tabStacks"
        anchors.fill: parent
        anchors.leftMargin: root.router.splitLayout ? root.sidebarWidth : 0
        anchors.bottomMargin: root.router.splitLayout ? 0 : root.tabBarHeight
        // A page's content runs on past its own bottom (a feed or comic page is a Flickable,
        // which does not clip, a page sliding in): beyond the pane it would draw over the tab bar
        // and catch the presses meant for it.
        clip: true

        // qmllint disable unqualified
        // Qt 6.4: the delegate reaches `root` and `tab` across its component, which only
        // `pragma ComponentBehavior: Bound` tells the linter is safe, and a bound component cannot
        // be the StackView's initial item (the StackView makes it outside its creation context).
        Repeater {
            id: destinations
            model: root.router.tabs
            Loader {
                id: tab
                required property var modelData
                readonly property bool shown: root.router.selectedTab === tab.modelData.index
                anchors.fill: parent
                // A destination left with a screen reader's focus inside it stays, hidden, until the
                // focus moves on from where the destination chosen put the reader: the desktop's
                // screen reader speaks that place only while the one it last spoke still exists.
                // Gone at once, it said nothing of the destination chosen.
                property bool keptForReader: false
                active: root.router.liveStacks[tab.modelData.index] === true || tab.keptForReader
                visible: tab.shown
                focus: tab.shown
                // Another destination chosen: once its stack holds the focus, the reader lands on its
                // page as on a pushed one.
                onShownChanged: if (tab.shown) Qt.callLater(root.focusShownScreen)
                Connections {
                    target: root.router
                    function onLeaving(index: int) {
                        tab.keptForReader = index === tab.modelData.index && AccessibleAnnouncer.holdsReaderFocus(tab)
                        root.landedAt = null
                    }
                }
                Connections {
                    target: tab.keptForReader ? tab.Window.window : null
                    function onActiveFocusItemChanged() {
                        if (root.landedAt && tab.Window.activeFocusItem !== root.landedAt)
                            tab.keptForReader = false
                    }
                }
                sourceComponent: StackView {
                    id: destinationStack
                    objectName: root.router.splitLayout ? "detailStack" : "tabStack_" + tab.modelData.rawValue
                    focus: true
                    // Named for a reader, who hears the stack whenever a page in it takes the focus
                    // itself (before it lands on the page's heading).
                    Accessible.name: qsTr(tab.modelData.title)
                    // The page on top takes the keys (Escape goes back from it).
                    // A reader hears where the page begins (its heading or first control), and
                    // back on a page, the control it was left from.
                    // (Without a screen reader, or before the page has anything named, the page
                    // itself takes the keys.)
                    onCurrentItemChanged: {
                        if (currentItem && tab.shown && !AccessibleAnnouncer.screenShown(currentItem))
                            currentItem.forceActiveFocus()
                    }
                    // The destination chosen again while shown: back to its first screen.
                    Connections {
                        target: root.router
                        function onReturnToRootRequested(index: int) {
                            if (index === tab.modelData.index && destinationStack.depth > 1)
                                destinationStack.pop(null)
                        }
                    }
                    initialItem: DestinationPage {
                        router: root.router
                        stack: destinationStack
                        tabIndex: tab.modelData.index
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    // A sheet finds its window when it is made, so it is made once the interface has one. The
    // profile's sheet is made, and loaded by its file, when the profile is first opened: its screen
    // brings the photo picker and the account forms, none of which the first frame shows, and
    // named here their types would be loaded with the interface.
    MorviFirstUseLoader {
        id: profileLoader
        wanted: root.router.showProfile
        allowed: root.Window.window !== null && root.sheetsAllowed
        file: "qrc:/qt/qml/MorviComic/ProfileSheet.qml"
        fileProperties: ({ objectName: "profileSheet", parent: root, router: root.router })
    }

    // An avatar upload that failed after the profile sheet closed.
    ActionNotice {
        objectName: "avatarNotice"
        text: root.router.avatarError
        onDismissed: root.router.dismissAvatarError()
    }
}
