import QtQuick
import MorviComic.Reader

// Any content made zoomable between minScale and maxScale by pinching and by double tap. At the
// smallest zoom the content fills the view exactly and does not scroll (so a pager around it keeps
// its swipes); zoomed in, it pans. A double tap zooms to min(maxScale, 2.5) around the tapped
// point, or back out. A single tap that is not part of a double tap is passed on as tapped(x, y),
// in the view's own coordinates. Taps within `immediateTapEdge` (a fraction of the width) of the
// left or right edge of `immediateTapFrame` are passed on at once and never make a double tap: a
// pager turns its pages there, and a reader tapping twice quickly means two pages, not a zoom.
Flickable {
    id: root

    property real minScale: 1.0
    property real maxScale: 4.0
    property real zoom: minScale
    default property alias content: zoomed.data
    // Milliseconds a first tap waits for a second one before it counts as a single tap.
    // Qt 6.4's qmltypes give Qt.styleHints as a plain QObject, without QStyleHints' properties.
    property int doubleTapInterval: Qt.styleHints.mouseDoubleClickInterval // qmllint disable
    property real immediateTapEdge: 0
    // The item whose left and right strips those are: this view unless set. A pager passes
    // itself, so that the strips stay where they are on the screen while a page slides by.
    property Item immediateTapFrame: root

    signal tapped(real x, real y)
    property point _tapAt
    property bool _edgeTapPending: false

    function zoomAround(scale, centerX, centerY) {
        const next = Math.max(root.minScale, Math.min(root.maxScale, scale))
        const ratio = next / root.zoom
        const x = (root.contentX + centerX) * ratio - centerX
        const y = (root.contentY + centerY) * ratio - centerY
        root.zoom = next
        root.contentX = x
        root.contentY = y
    }

    // A step of the wheel or the zoom keys: around the given point, within the bounds, kept
    // within the content. A factor of 0 goes back to the smallest zoom.
    function zoomBy(factor, centerX, centerY) {
        root.zoomAround(factor > 0 ? root.zoom * factor : root.minScale, centerX, centerY)
        root.panBy(0, 0)
    }

    // Moves over the zoomed content as a wheel does (positive: towards its start), within it.
    function panBy(dx, dy) {
        root.contentX = Math.max(0, Math.min(Math.max(root.contentWidth - root.width, 0), root.contentX - dx))
        root.contentY = Math.max(0, Math.min(Math.max(root.contentHeight - root.height, 0), root.contentY - dy))
    }

    function zoomToRect(rect) {
        const scale = Math.max(root.minScale, Math.min(root.maxScale, root.width / Math.max(rect.width, 0.01)))
        root.zoom = scale
        root.contentX = rect.x * scale
        root.contentY = rect.y * scale
        root.returnToBounds()
    }

    function isImmediateTap(point) {
        const frame = root.immediateTapFrame ?? root
        const at = root.mapToItem(frame, point.x, point.y)
        return ReaderLayout.isInEdgeStrip(at.x, frame.width, root.immediateTapEdge)
    }

    function toggleZoom(point) {
        if (root.zoom > root.minScale) {
            root.zoom = root.minScale
            root.returnToBounds()
            return
        }
        root.zoomToRect(ReaderLayout.doubleTapZoomRect(point, Qt.size(root.width, root.height), root.maxScale,
                                                       Qt.rect(0, 0, root.width, root.height), false))
    }

    clip: true
    interactive: root.zoom > root.minScale
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: root.width * root.zoom
    contentHeight: root.height * root.zoom
    // Smaller than the view (never at scale 1 or more): centred.
    leftMargin: Math.max((root.width - root.contentWidth) * 0.5, 0)
    topMargin: Math.max((root.height - root.contentHeight) * 0.5, 0)

    onWidthChanged: if (root.zoom === root.minScale) root.returnToBounds()

    PinchArea {
        width: Math.max(root.contentWidth, root.width)
        height: Math.max(root.contentHeight, root.height)
        property real startZoom: 1

        onPinchStarted: startZoom = root.zoom
        onPinchUpdated: (pinch) => {
            const center = root.mapFromItem(this, pinch.center.x, pinch.center.y)
            root.zoomAround(startZoom * pinch.scale, center.x, center.y)
        }
        onPinchFinished: root.returnToBounds()

        Item {
            id: zoomed
            objectName: "zoomableContent"
            width: root.width
            height: root.height
            scale: root.zoom
            transformOrigin: Item.TopLeft

            MouseArea {
                objectName: "zoomableTapArea"
                anchors.fill: parent
                z: -1
                onClicked: (mouse) => {
                    const at = root.mapFromItem(this, mouse.x, mouse.y)
                    if (root.isImmediateTap(at)) {
                        root.tapped(at.x, at.y)
                        return
                    }
                    root._tapAt = at
                    singleTap.restart()
                }
                onDoubleClicked: (mouse) => {
                    singleTap.stop()
                    const at = root.mapFromItem(this, mouse.x, mouse.y)
                    if (root.isImmediateTap(at)) {
                        // Passed on at its release, as the first tap was. The double click comes
                        // with the second press, and a pager that holds its current page in place
                        // does not follow a page changed while it is pressed, nor afterwards: it
                        // would rest on one page while reporting another.
                        root._edgeTapPending = true
                        return
                    }
                    root.toggleZoom(Qt.point(mouse.x, mouse.y))
                }
                onReleased: (mouse) => {
                    if (!root._edgeTapPending)
                        return
                    root._edgeTapPending = false
                    const at = root.mapFromItem(this, mouse.x, mouse.y)
                    root.tapped(at.x, at.y)
                }
                // Taken over by a swipe or a pinch: no tap.
                onCanceled: root._edgeTapPending = false
            }
        }
    }

    Timer {
        id: singleTap
        interval: root.doubleTapInterval
        onTriggered: root.tapped(root._tapAt.x, root._tapAt.y)
    }
}
