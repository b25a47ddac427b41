import QtQuick

// Tells whether the pointer has moved over a pop-up since it opened (`moved`), for the pop-ups
// whose entries highlight under the pointer: the kit's menu and drop-down list. A pop-up can open
// under a pointer that rests where it was (opened at the pointer, or moved over its opener to fit
// the window); the entry it happens to lie on is not what the user pointed at, so the pop-up keeps
// its entries' hover off until the pointer moves. The pop-up calls reset() as it is about to show.
//
// The first position seen after reset() is where the pointer rests: the scene's hover at a
// resting pointer comes again at the same place, a pointer that moves comes elsewhere.
HoverHandler {
    id: motion

    /// Whether the pointer moved over the pop-up since reset().
    property bool moved: false
    property point restingAt: Qt.point(-1, -1)

    function reset() {
        motion.moved = false
        motion.restingAt = Qt.point(-1, -1)
    }

    onPointChanged: {
        if (motion.moved)
            return
        const at = motion.point.scenePosition
        if (motion.restingAt.x < 0)
            motion.restingAt = at
        else if (at.x !== motion.restingAt.x || at.y !== motion.restingAt.y)
            motion.moved = true
    }
}
