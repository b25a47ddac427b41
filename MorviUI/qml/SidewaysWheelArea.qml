import QtQuick

// Lets a sideways wheel scroll the row it is declared in (a Flickable that scrolls sideways: a rail
// of cards, a row of chips): a touchpad's horizontal wheel, or a mouse wheel with Shift held,
// moves the row by what it says, up to the very end. Qt 6.4's Flickable ignores Shift (the page
// scrolls instead), and makes each turn a flick whose length hangs on the turns' timing rather
// than on the distance the wheel gives. An upright wheel is left to the page the row sits in.
//
//     ListView { id: rail; orientation: ListView.Horizontal; SidewaysWheelArea { flickable: rail } }
MouseArea {
    id: root
    required property Flickable flickable

    // Over the view, not in the content: a ListView keeps what is declared in it beside its
    // content, a Flickable puts it in. It takes no button, so taps and drags reach the row.
    parent: root.flickable
    anchors.fill: parent
    acceptedButtons: Qt.NoButton

    onWheel: function(wheel) {
        const sideways = (wheel.modifiers & Qt.ShiftModifier) !== 0
        const pixels = sideways ? wheel.pixelDelta.y : wheel.pixelDelta.x
        const degrees = sideways ? wheel.angleDelta.y : wheel.angleDelta.x
        // One notch of a mouse wheel (120) moves as far as it scrolls a Flickable upright.
        // Qt's type descriptions give Qt.styleHints as a plain QObject, without QStyleHints'
        // properties (Qt 6.8's linter asks for this one).
        const step = pixels !== 0 ? pixels : degrees / 120 * Qt.styleHints.wheelScrollLines * 24 // qmllint disable
        const f = root.flickable
        const start = f.originX - f.leftMargin
        const end = f.originX + f.contentWidth + f.rightMargin - f.width
        if (step === 0 || end <= start) {
            wheel.accepted = false
            return
        }
        f.contentX = Math.max(start, Math.min(end, f.contentX - step))
        wheel.accepted = true
    }
}
