import QtQuick
import QtQuick.Controls
import MorviUI

// The kit's sheet: slides up from the bottom edge over a dimmed window. In dark mode it is raised
// (the grouped background with a hairline edge), since black on black shows no edge at all. On a
// wide window it keeps a readable width, centred, as sheets do on tablets, and floats near the
// window's foot (or, given the height its content needs, in the window's middle); on a phone it
// spans the window. Screens set the height and the content; width, position and background come
// from here.
Drawer {
    id: sheet
    // The widest a sheet gets on a wide window.
    property real maximumWidth: 640
    /// The ground under the content where a floating card rounds its foot. A content that paints
    /// a ground of its own sets it to that colour, so the card ends in it rather than in a band of
    /// the sheet's own ground.
    property color footColor: MorviColors.dark ? MorviColors.secondaryBackground : MorviColors.background
    /// The space the sheet takes beyond its content's height (its edges and floating foot).
    readonly property real chromeHeight: topPadding + bottomPadding

    /// The sheet's name, in the reader's language: a screen reader meets every sheet as a dialog,
    /// which Qt leaves unnamed, and hears this as it opens.
    property string accessibleName: ""
    onAccessibleNameChanged: AccessibleAnnouncer.nameDialog(sheet, sheet.accessibleName)
    Component.onCompleted: if (sheet.accessibleName.length > 0) AccessibleAnnouncer.nameDialog(sheet, sheet.accessibleName)

    edge: Qt.BottomEdge
    width: parent ? Math.min(parent.width, sheet.maximumWidth) : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    modal: true
    dim: true
    // A closed sheet takes no presses: an interactive drawer claims every press at or beyond its
    // parent's edge to drag itself open, which swallowed taps on the tab bar below a sheet's
    // parent and on the window's bottom edge. A sheet opens by its button and still drags shut.
    interactive: sheet.visible
    // Narrower than a wide window, the sheet floats: its card stops short of the window's foot
    // as well as its sides, rather than running into the edge.
    readonly property bool floats: parent !== null && parent.width > sheet.maximumWidth
    /// The ground of a grouped card laid on the sheet. A step up from the sheet's own ground in
    /// both themes: in dark mode the sheet is itself raised to the grouped grey, and a card of
    /// that grey on it would vanish.
    readonly property color cardColor: MorviColors.dark ? MorviColors.tertiaryBackground
                                                        : MorviColors.secondaryBackground
    /// Set to the height its content needs, a sheet that floats on a wide window stands in the
    /// window's middle as a card of that height, as the kit's dialogs do, rather than resting at
    /// the window's foot under a screen of dim: the sheet then sizes itself there, and
    /// `restingHeight` is its height everywhere else. 0 keeps the card at the foot, where a page
    /// above it stays in view, at the height the screen sets. The dim under a centred card is the
    /// sheet's own lift: a press there does nothing, as one beside it.
    property real centredContentHeight: 0
    /// The height of a sheet that gives `centredContentHeight` where it is not centred (a phone):
    /// the most it rises, for a sheet whose content needs less takes only what it needs (one
    /// folder does not take half a phone's screen).
    property real restingHeight: parent ? parent.height * 0.5 : 0
    readonly property bool centred: sheet.floats && sheet.centredContentHeight > 0
    // The card, within the window less a margin at either end, and the lift beneath it that
    // holds the card in the window's middle.
    height: sheet.centred ? sheet._centredCard + sheet._footGap
          : sheet.centredContentHeight > 0 && !sheet.floats
            ? Math.min(sheet.restingHeight, sheet.centredContentHeight + sheet.topPadding + sheet.bottomPadding)
          : sheet.restingHeight
    readonly property real _centredCard: !parent ? 0
        : Math.min(parent.height - 2 * 24, sheet.centredContentHeight + sheet.topPadding + sheet._radius)
    readonly property real _footGap: !sheet.floats ? 0
        : sheet.centred ? Math.max(24, Math.floor((parent.height - sheet._centredCard) / 2)) : 24
    readonly property real _radius: 12
    // A hair of inset, so the edge drawn by the background shows even where the content paints
    // a background of its own. A floating card's foot is seen, so its content stops above the
    // rounded lower corners: a content that paints its own ground would square them off.
    topPadding: 1
    leftPadding: 1
    rightPadding: 1
    bottomPadding: sheet._footGap + (sheet.floats ? sheet._radius : 0)
    bottomInset: sheet._footGap

    // Qt dims, and holds input off, only the band the drawer slides along; a sheet narrower than
    // the window dims all of it, and the page beside the band takes no press, release, hover or
    // wheel either (a click on a dimmed sidebar once switched the page behind the sheet and took
    // the keyboard focus with it). A press there does nothing: it is not on the dimmed band the
    // sheet closes from.
    Overlay.modal: Item {
        Rectangle {
            x: -parent.x
            y: -parent.y
            width: parent.Window.width
            height: parent.Window.height
            color: Qt.rgba(0, 0, 0, MorviColors.dark ? 0.5 : 0.3)

            MouseArea {
                objectName: "sheetInputShield"
                anchors.fill: parent
                // Not a control: a press on it does nothing, so a screen reader has nothing to
                // offer there; the sheet in front is what it reads.
                Accessible.ignored: true
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: function(wheel) { wheel.accepted = true }
            }
        }
    }

    // A reader hears the sheet open (its name, and where the focus is in it) and comes back to
    // what opened it when it closes.
    onAboutToShow: AccessibleAnnouncer.popupOpening(sheet)
    onOpened: AccessibleAnnouncer.popupOpened(sheet)
    onClosed: AccessibleAnnouncer.popupClosed(sheet)

    background: Rectangle {
        objectName: "sheetBackground"
        color: MorviColors.dark ? MorviColors.secondaryBackground : MorviColors.background
        radius: sheet._radius
        border.width: MorviColors.dark ? 1 : 0
        border.color: MorviColors.separator

        // The rounded foot under the content, inside the edge.
        Rectangle {
            objectName: "sheetFoot"
            visible: sheet.floats
            x: parent.border.width
            width: parent.width - 2 * x
            height: 2 * sheet._radius
            anchors.bottom: parent.bottom
            anchors.bottomMargin: parent.border.width
            radius: sheet._radius - parent.border.width
            color: sheet.footColor
        }
    }
}
