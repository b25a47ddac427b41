import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI

// The kit's menu, for every "More", share and sort menu: MorviMenuItem entries on the kit's pop-up
// surface, kept inside the window. Opened from a button with openBelow(button): under the button,
// its trailing edge under the button's when the button sits in the window's trailing half (so a
// menu from a button at the right edge grows leftwards instead of being pushed against the edge),
// above the button when it would not fit below. Opened with popup() it appears at the pointer.
T.Menu {
    id: menu

    /// The space kept between the menu and the window's edges.
    readonly property real edgeMargin: 8

    // `clearOf`, when given, is what the menu should leave in view (the card the button sits on,
    // with its title): the menu then opens under it rather than under the button.
    function openBelow(opener, clearOf) {
        const window = opener ? opener.Window.window : null
        const openerX = window ? opener.mapToItem(null, 0, 0).x : 0
        const trailing = window !== null && openerX + opener.width / 2 > window.width / 2
        const below = clearOf ? clearOf.mapToItem(opener, 0, clearOf.height).y : opener.height
        menu.popup(opener, trailing ? opener.width - menu.width : 0, below + 4)
    }

    margins: menu.edgeMargin
    overlap: 0
    padding: 6
    font: MorviTypography.body
    // Never wider than the window leaves room for.
    width: Math.min(menu.implicitWidth,
                    menu.parent && menu.parent.Window.window ? menu.parent.Window.window.width - 2 * menu.edgeMargin
                                                             : menu.implicitWidth)
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    delegate: MorviMenuItem {}

    // A menu opened under a resting pointer (at the pointer, or moved over its opener to fit the
    // window) does not take the entry it happens to lie on as pointed at: the entries' hover stays
    // off until the pointer moves, so nothing is highlighted for Return and the keys start at the
    // first entry, as with a menu opened elsewhere.
    // Back on, the entries hover as the platform's controls do.
    function hoverEntries(on) {
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry instanceof T.Control)
                entry.hoverEnabled = on && Qt.styleHints.useHoverEffects
        }
    }
    onAboutToShow: {
        pointerMotion.reset()
        menu.hoverEntries(false)
    }

    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup builds
    // it as it completes either way.
    contentItem: ListView { // qmllint disable deferred-property-id
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 0
            for (let i = 0; i < menu.count; ++i) {
                const entry = menu.itemAt(i)
                if (entry)
                    widest = Math.max(widest, entry.implicitWidth)
            }
            return widest
        }
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > menu.height : false
        clip: true
        currentIndex: menu.currentIndex
        spacing: 2
        ScrollIndicator.vertical: ScrollIndicator {}
        PointerMotion {
            id: pointerMotion
            onMovedChanged: if (pointerMotion.moved) menu.hoverEntries(true)
        }
    }

    background: MorviPopupSurface {
        implicitWidth: 220
        implicitHeight: 44
    }

}
