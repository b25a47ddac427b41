import QtQuick
import MorviUI
import MorviComic.Reader

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The episode as one vertical strip: the start ad, one row per loaded page, then, while pages are
// still to come, a row for them (a spinner, or the failed batch with Retry); once every page is
// loaded, the end ad and the episode footer. It zooms from 1× to 4× by pinching, by double tap, by
// Ctrl and the wheel and by Ctrl with +, - and 0; the wheel scrolls it as any list. A page is never
// drawn wider than its own pixels: on a wide window the pages make a column in the middle of the
// black ground. Every page has the height
// its size gives it from the start, so nothing moves when a picture arrives. Only the rows near the
// viewport are items at all, each placed where its page lies and holding its picture; the rest of
// the strip is their reserved height (a row that comes back is made again and finds its picture in
// the image cache). The page at the middle of the viewport is reported to the view model; page
// requests of the view model are scrolled to and then cleared.
Item {
    id: root

    required property ReaderViewModel viewModel
    // Viewports beyond the visible part whose rows have their pictures: a few ahead in the
    // direction of reading, so that a page is decoded before it enters the view, and one behind
    // for a glance back. Sized by the viewport, not by bytes: the pictures are decoded at the
    // size they are shown.
    property real keepAhead: 3
    property real keepBehind: 1
    // While the strip moves, its rows reach as far ahead as it moves in this time (see
    // ReaderStripLayout.leadMs), and keptAhead is how far they reach now.
    property real scrollLeadMs: 300
    readonly property real keptAhead: layout.keptAhead
    // How long a page in view waits for its picture before it shows a spinner. A fling passes a
    // page in a few frames, and a spinner made for every one (eight shapes, each laid out on this
    // thread) would take the frames the fling needs; a picture that comes quickly never flashes
    // one either. Until then the page's own shape stands in.
    property int spinnerDelayMs: 300
    readonly property alias zoom: flick.zoom
    readonly property alias flickable: flick
    readonly property int nearFirst: layout.nearFirst
    readonly property int nearLast: layout.nearLast
    property int _lastReported: -1
    // An ad's picture or video is made only while its row is in view, and not before a page
    // has shown: a video player takes long to make on this thread and would hold up the pages.
    property bool _pictureShown: false
    readonly property bool _startAdInView: root._pictureShown && layout.leadingInView
    readonly property bool _endAdInView: root._pictureShown && layout.trailingInView
    // The foot of the window the bottom bar covers when shown: a failure's card and its Retry
    // keep clear of it.
    readonly property real barInset: 60
    // Every row whose picture failed on the way asks for it again; a damaged picture waits for
    // Retry. Here rather than in each row: a row is made for every page that scrolls by, and each
    // binding, handler and function it carries is made with it.
    function askAgainForMissingPictures() {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            // The row's type is local to the repeater: the linter knows it only as an Item.
            if (row && row.failed && row.image.worthAskingAgain) // qmllint disable
                root.askRowAgain(row)
        }
    }
    // The rows of these pictures whose picture failed on the way, when the recovery says they
    // are to ask again (the service answered, or their own wait ended).
    function askAgainFor(sources) {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            // The row's type is local to the repeater: the linter knows it only as an Item.
            if (row && row.failed && row.image.worthAskingAgain && sources.indexOf(row.mediaUrl) >= 0) // qmllint disable
                root.askRowAgain(row)
        }
    }
    function askRowAgain(row) {
        row.image.reload() // qmllint disable
    }
    // For tests, which shorten its waits.
    readonly property alias pictureRecovery: recovery

    // The page a jump (the slider, Home, End, a resume) put the strip on. While it is still the
    // page in view, its pictures show the moment they come, without the fade: the reader asked
    // for exactly this page and is waiting for it. Pictures met by reading on fade in as before.
    property int _landedPage: -1
    readonly property bool _onLandedPage: root._landedPage >= 0 && layout.pageInView === root._landedPage
    // Until the pages a jump landed on show their pictures, only they are rows: the pages around
    // them would ask for theirs at the same moment, and their downloads and decodes would hold up
    // the pictures the reader is waiting for. The rows around come once those are drawn.
    property bool _awaitingLandedPictures: false
    function releaseRowsAroundOnceShown() {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            // The row's type is local to the repeater: the linter knows it only as an Item.
            // By status: a row's own `ready` may not have followed it yet when its handler asks.
            if (row && row.inView && row.image.status !== MorviImageItem.Ready && row.image.status !== MorviImageItem.Error) // qmllint disable
                return
        }
        // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
        Qt.callLater(() => { root._awaitingLandedPictures = false }) // qmllint disable
    }

    ReaderPictureRecovery {
        id: recovery
        onAskAgain: (sources) => root.askAgainFor(sources)
    }

    signal tapped()

    function scrollToPage(index) {
        const y = layout.scrollOffsetFor(index, flick.zoom, flick.contentHeight, flick.height)
        if (y >= 0)
            flick.contentY = y
    }

    // Tab can land on a control below the last page shown; a keyboard reader must see where it is.
    function reveal(item) {
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const bottom = top + item.height * flick.zoom
        const margin = 16
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - margin)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(flick.contentHeight - flick.height, 0), bottom + margin - flick.height)
    }

    function followView() {
        layout.followView()
    }

    function reportCurrentPage() {
        // Not before the strip has been put on the page being read: a strip made anew (a switch
        // from the pager) starts at its top, and that is not where the reader is.
        if (root.viewModel.pageCount === 0 || !root._shown)
            return
        const index = layout.pageInView
        if (index < 0 || index === root._lastReported)
            return
        root._lastReported = index
        root.viewModel.didViewPage(index)
        root.announcePage(index)
    }

    // A reader on the keys hears each page that comes into view by its label: the strip keeps
    // the focus, the page is where the reader's attention is.
    function announcePage(index) {
        if (!root.activeFocus)
            return
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            // The row's type is local to the repeater: the linter knows it only as an Item.
            if (row && row.pageIndex === index) { // qmllint disable
                AccessibleAnnouncer.focusMoved(row)
                return
            }
        }
    }

    function applyPageRequest() {
        const target = root.viewModel.sliderPageRequest
        if (target < 0)
            return
        // Rows outside the strip scroll nowhere; the request is consumed all the same.
        if (target < root.viewModel.pageCount) {
            root._landedPage = target
            root._awaitingLandedPictures = true
            root.scrollToPage(target)
            // Pictures at hand already (the image cache) bring no change of status to wait for.
            // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
            Qt.callLater(root.releaseRowsAroundOnceShown) // qmllint disable
        }
        // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
        Qt.callLater(() => { root.viewModel.sliderPageRequest = -1 }) // qmllint disable
    }

    clip: true
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    // With the episode's title: after a change of episode a reader hears which one the pages are.
    Accessible.name: root.viewModel.episodeTitle.length > 0 ? qsTr("%1, pages").arg(root.viewModel.episodeTitle) : qsTr("Pages")
    // What a tap on a page does (show or hide the bars), for the keyboard and screen readers too.
    Accessible.onPressAction: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    // As in any long document on the desktop: arrows move a little, PageDown/PageUp and
    // Space/Shift+Space a screen (keeping a strip of the last one in view), Home and End go to the
    // first and the last page.
    Keys.onPressed: (event) => {
        if (event.modifiers & Qt.ControlModifier) {
            // The zoom keys, around the middle of the view.
            switch (event.key) {
            case Qt.Key_Plus:
            case Qt.Key_Equal: flick.zoomBy(root.zoomStep, flick.width / 2, flick.height / 2); break
            case Qt.Key_Minus: flick.zoomBy(1 / root.zoomStep, flick.width / 2, flick.height / 2); break
            case Qt.Key_0: flick.zoomBy(1 / flick.zoom, 0, 0); break
            default: return
            }
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Down: root.scrollBy(0.1); break
        case Qt.Key_Up: root.scrollBy(-0.1); break
        case Qt.Key_PageDown: root.scrollBy(0.9); break
        case Qt.Key_PageUp: root.scrollBy(-0.9); break
        // The episode's own ends, not those of the pages loaded so far: the view model loads
        // what is missing and asks for the page once it is in.
        case Qt.Key_Home: root.viewModel.jumpToFirstPage(); break
        case Qt.Key_End: root.viewModel.jumpToLastPage(); break
        default: return
        }
        event.accepted = true
    }

    // Moves the strip by a share of the viewport's height, within its ends. The reader moves
    // on: a far jump still waiting for its pages does not take the strip away from here later.
    function scrollBy(screens) {
        root.viewModel.cancelJump()
        const bottom = Math.max(flick.contentHeight - flick.height, 0)
        flick.contentY = Math.max(0, Math.min(bottom, flick.contentY + flick.height * screens))
    }

    // The zoom one notch of Ctrl and the wheel, or one zoom key, multiplies by.
    readonly property real zoomStep: 1.25

    // Ctrl and the wheel zoom around the pointer, within the pinch's bounds; the wheel alone
    // scrolls the strip in ReaderWheelRelay, as any list takes it.
    function zoomByWheel(position, angleDelta, pixelDelta) {
        const turn = angleDelta.y !== 0 ? angleDelta.y / 120 : pixelDelta.y / 120
        if (turn !== 0)
            flick.zoomBy(Math.pow(root.zoomStep, turn), position.x, position.y)
    }

    ReaderStripLayout {
        id: layout
        pages: root.viewModel.pagesModel
        rowWidth: root.width
        screenWidth: root.width
        devicePixelRatio: Screen.devicePixelRatio
        leadingHeight: startAdRow.height
        // The layout follows the scroll by itself: the rows near the view, the page in view and
        // the ads in view change here only when they change, not on every frame.
        contentY: flick.contentY
        viewportHeight: flick.height
        zoom: flick.zoom
        keepBehind: root._awaitingLandedPictures ? 0 : root.keepBehind
        keepAhead: root._awaitingLandedPictures ? 0 : root.keepAhead
        leadMs: root.scrollLeadMs
        onPageInViewChanged: {
            // Moved on from the page jumped to: the rows around the view come back.
            if (layout.pageInView !== root._landedPage)
                root._awaitingLandedPictures = false
            root.reportCurrentPage()
        }
    }

    // Retry keeps the failure's height for the row until the batch comes: the row shrinking to
    // the spinner's would pull a strip read to its end back up under the reader.
    property real _morePagesHeld: 0

    // With the bars shown, the failed batch's Retry is never left under the bottom bar, where a
    // click meant for it would move the page slider: the strip moves on just enough to bring it
    // clear (below the Retry the strip keeps room for the bar). Only up to the failure's row:
    // the pages read stay where they are.
    function keepRetryClearOfTheBar() {
        if (!root.viewModel.showControls || !root.viewModel.morePagesFailed)
            return
        const top = morePages.mapToItem(flick, 0, 0).y
        const bottom = top + morePages.height * flick.zoom
        const clear = flick.height - root.barInset
        if (bottom > clear && top < flick.height)
            flick.contentY = Math.min(Math.max(flick.contentHeight - flick.height, 0), flick.contentY + bottom - clear)
    }

    Connections {
        target: root.viewModel
        function onSliderPageRequestChanged() { root.applyPageRequest() }
        // The service answers: a batch or the context came.
        function onReaderContextChanged() { recovery.serviceAnswered() }
        function onShowControlsChanged() { root.keepRetryClearOfTheBar() }
        function onMorePagesStateChanged() { root.keepRetryClearOfTheBar() }
    }
    Connections {
        target: layout
        // The strip's geometry changed under the page being read: the view stays on it.
        function onPlaceKept(contentY) {
            flick.contentY = Math.max(0, Math.min(contentY, Math.max(flick.contentHeight - flick.height, 0)))
        }
        // Made before its pages arrived: the first page is shown once the rows have heights.
        // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
        function onGeometryChanged() {
            Qt.callLater(root.showInitialPageOnce) // qmllint disable
            Qt.callLater(root.followView) // qmllint disable
        }
    }
    Connections {
        target: root.viewModel.pagesModel
        // A changed list of rows reports the page in view again, even when it is the same index.
        // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
        function onRowsInserted() {
            root._lastReported = -1
            // Once the new rows have their heights in the strip, not before: the strip would be
            // shorter for a moment.
            // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
            Qt.callLater(() => { root._morePagesHeld = 0 }) // qmllint disable
            recovery.serviceAnswered()
            // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
            Qt.callLater(root.reportCurrentPage) // qmllint disable
        }
        function onModelReset() {
            root._lastReported = -1
            root._landedPage = -1
            root._morePagesHeld = 0
            // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
            Qt.callLater(() => { // qmllint disable
                if (root.viewModel.sliderPageRequest < 0)
                    root.scrollToPage(root.viewModel.currentPageIndex)
                root.reportCurrentPage()
            })
        }
    }

    PinchArea {
        anchors.fill: parent
        property real startZoom: 1

        onPinchStarted: startZoom = flick.zoom
        onPinchUpdated: (pinch) => flick.zoomAround(startZoom * pinch.scale, pinch.center.x, pinch.center.y)
        onPinchFinished: flick.returnToBounds()

        Flickable {
            id: flick
            objectName: "verticalStrip"

            property real zoom: 1

            function zoomAround(scale, centerX, centerY) {
                const next = Math.max(1, Math.min(4, scale))
                const ratio = next / flick.zoom
                const x = (flick.contentX + centerX) * ratio - centerX
                const y = (flick.contentY + centerY) * ratio - centerY
                flick.zoom = next
                flick.contentX = x
                flick.contentY = y
            }

            // A step of the wheel or the keys: zoomed at once, and kept within the strip.
            function zoomBy(factor, centerX, centerY) {
                flick.zoomAround(flick.zoom * factor, centerX, centerY)
                flick.contentX = Math.max(0, Math.min(Math.max(flick.contentWidth - flick.width, 0), flick.contentX))
                flick.contentY = Math.max(0, Math.min(Math.max(flick.contentHeight - flick.height, 0), flick.contentY))
            }

            function toggleZoom(point) {
                if (flick.zoom > 1) {
                    flick.zoom = 1
                    flick.returnToBounds()
                    return
                }
                const rect = ReaderLayout.doubleTapZoomRect(point, Qt.size(flick.width, flick.height), 4,
                                                            Qt.rect(0, 0, zoomed.width, zoomed.height), true)
                const scale = flick.width / rect.width
                flick.zoom = scale
                flick.contentX = rect.x * scale
                flick.contentY = rect.y * scale
                flick.returnToBounds()
            }

            anchors.fill: parent
            // A drag is a move of the reader's, as a key or the wheel is.
            onDragStarted: root.viewModel.cancelJump()
            contentWidth: flick.width * flick.zoom
            contentHeight: zoomed.height * flick.zoom
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: flick.zoom > 1 ? Flickable.HorizontalAndVerticalFlick : Flickable.VerticalFlick
            pixelAligned: true

            Item {
                id: zoomed
                // On whole device pixels wherever the scroll stands (see ReaderStripLayout).
                y: layout.pixelShift
                width: flick.width
                // From the rows' reserved heights, not the column's positioning (which waits
                // for the next frame), so a page can be scrolled to as soon as it exists.
                height: layout.leadingHeight + layout.pagesHeight + morePagesRow.height + endAdRow.height + footer.height
                scale: flick.zoom
                transformOrigin: Item.TopLeft

                MouseArea {
                    objectName: "stripTapArea"
                    // The whole reader area, also below a strip shorter than the window: a tap
                    // there is the pointer's way to the bars.
                    width: parent.width
                    height: Math.max(parent.height, flick.height / flick.zoom)
                    onClicked: singleTap.restart()
                    onDoubleClicked: (mouse) => {
                        singleTap.stop()
                        flick.toggleZoom(Qt.point(mouse.x, mouse.y))
                    }
                }

                Column {
                    id: column
                    width: parent.width

                    Loader {
                        id: startAdRow
                        objectName: "startAdRow"
                        width: parent.width
                        active: root.viewModel.hasStartAd
                        visible: active
                        // Whole device pixels, so that the pages below start on one.
                        height: active && item ? Math.ceil((item as Item).implicitHeight * Screen.devicePixelRatio) / Screen.devicePixelRatio : 0
                        sourceComponent: ReaderAdBannerView {
                            ad: root.viewModel.startAd // qmllint disable unqualified
                            mediaActive: root._startAdInView // qmllint disable unqualified
                            inView: layout.leadingInView // qmllint disable unqualified
                            onLinkLeftView: root.forceActiveFocus() // qmllint disable unqualified
                        }
                    }

                    Item {
                        id: pageArea
                        objectName: "pageArea"
                        width: parent.width
                        height: layout.pagesHeight

                        Repeater {
                            id: rows
                            objectName: "pageRows"
                            model: layout.nearRows

                            // A row is a plain item placed at its page, with the page's picture.
                            delegate: Item {
                                id: row
                                required property int pageIndex
                                required property string mediaUrl
                                required property real rowTop
                                required property real rowHeight
                                required property real drawnWidth
                                required property real rowLeft
                                required property size decodeSize
                                required property bool inView
                                required property int loadPriority
                                readonly property alias image: picture
                                readonly property bool failed: picture.status === MorviImageItem.Error
                                readonly property bool refused: picture.refusal !== ""
                                // It has waited in view for its picture (see spinnerDelayMs).
                                property bool waited: false
                                // Scrolled back into view: a picture still missing is asked for once more.
                                onInViewChanged: if (row.inView && row.failed && picture.worthAskingAgain) root.askRowAgain(row) // qmllint disable unqualified

                                objectName: "pageRow"
                                y: row.rowTop
                                // In the middle of the strip, no wider than its pixels allow, on whole
                                // device pixels as the layout decides.
                                x: row.rowLeft
                                width: row.drawnWidth
                                height: row.rowHeight
                                Accessible.role: Accessible.Graphic
                                Accessible.name: qsTr("Page %1 of %2").arg(row.pageIndex + 1).arg(root.viewModel.episodePageCount) // qmllint disable unqualified

                                // The image item alone, without MorviImage's wrapper and placeholder
                                // loader: a row is made for every page that scrolls by.
                                MorviImageItem {
                                    id: picture
                                    objectName: "pageImage"
                                    readonly property bool ready: picture.status === MorviImageItem.Ready
                                    width: row.width
                                    height: row.height
                                    source: row.mediaUrl
                                    // Decoded to the row's own pixels (see ReaderStripLayout), so the fit
                                    // changes nothing for a page of known size: no hairline between pages.
                                    fillMode: MorviImageItem.PreserveAspectFit
                                    memoryPool: MorviImageItem.PageMemory
                                    // QML's size is a QSizeF in Qt 6.4, and qmllint does not know the engine
                                    // converts it to this QSize property.
                                    sourceSize: row.decodeSize // qmllint disable
                                    priority: row.loadPriority
                                    opacity: picture.ready ? 1 : 0
                                    // Only a picture that arrives in sight fades in, and not on the
                                    // page a jump landed on.
                                    Behavior on opacity {
                                        enabled: row.inView && !root._onLandedPage // qmllint disable unqualified
                                        NumberAnimation { duration: 200 }
                                    }
                                    onStatusChanged: {
                                        // A page that cannot show its picture lets the ads load all the same.
                                        if (picture.status === MorviImageItem.Ready || picture.status === MorviImageItem.Error) {
                                            root._pictureShown = true // qmllint disable unqualified
                                            if (root._awaitingLandedPictures && row.inView) // qmllint disable unqualified
                                                root.releaseRowsAroundOnceShown() // qmllint disable unqualified
                                        }
                                        // The service answers again: the pages that failed ask once more.
                                        // A page shows: the records of the pages still to come are
                                        // fetched behind it, for a jump to find them at hand.
                                        if (picture.status === MorviImageItem.Ready) {
                                            recovery.pictureArrived(row.mediaUrl) // qmllint disable unqualified
                                            root.viewModel.readAhead() // qmllint disable unqualified
                                        } else if (picture.status === MorviImageItem.Error && picture.worthAskingAgain)
                                            recovery.pictureFailed(row.mediaUrl) // qmllint disable unqualified
                                    }
                                }

                                // Until its picture is fully drawn the page keeps its own shape on the
                                // black ground, so a jump or a fast move into pages still loading never
                                // shows an empty window: a picture fading in does so over it, never over
                                // the bare ground.
                                Rectangle {
                                    objectName: "pagePlaceholder"
                                    anchors.fill: parent
                                    // Under the picture.
                                    z: -1
                                    visible: !picture.ready || picture.opacity < 1
                                    color: Qt.rgba(1, 1, 1, 0.06)
                                }

                                Timer {
                                    interval: root.spinnerDelayMs // qmllint disable unqualified
                                    running: row.inView && picture.status === MorviImageItem.Loading && !row.waited
                                    onTriggered: row.waited = true
                                }

                                // Only made for a page in view whose picture is on its way and has waited
                                // for it (a quiet sign of progress) or for a page whose picture failed (with
                                // Retry, reached by Tab only while in view). Either sits in the part of the
                                // page on screen: a page can be far taller than the window.
                                Loader {
                                    objectName: "pageStateLoader"
                                    anchors.fill: parent
                                    active: row.failed || (row.inView && picture.status === MorviImageItem.Loading && row.waited)
                                    enabled: row.inView
                                    sourceComponent: row.failed ? failedState : loadingState
                                }
                                Component {
                                    id: failedState
                                    ReaderPageError {
                                        // qmllint disable unqualified
                                        visibleTop: flick.contentY / flick.zoom - layout.leadingHeight - row.rowTop
                                        visibleBottom: (flick.contentY + flick.height - root.barInset) / flick.zoom - layout.leadingHeight - row.rowTop
                                        damaged: !picture.worthAskingAgain && !row.refused
                                        refusal: picture.refusal
                                        onRetry: root.askRowAgain(row)
                                        // qmllint enable unqualified
                                    }
                                }
                                Component {
                                    id: loadingState
                                    Item {
                                        id: loadingPage
                                        // qmllint disable unqualified
                                        readonly property real visibleTop: Math.max(0, flick.contentY / flick.zoom - layout.leadingHeight - row.rowTop)
                                        readonly property real visibleBottom: Math.min(loadingPage.height, (flick.contentY + flick.height) / flick.zoom - layout.leadingHeight - row.rowTop)
                                        // qmllint enable unqualified
                                        LoadingIndicator {
                                            objectName: "pageLoading"
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            y: Math.max(0, Math.min(loadingPage.height - height, (loadingPage.visibleTop + loadingPage.visibleBottom - height) / 2))
                                            opacity: 0.6
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Where the missing pages start: on a card of the app's own background, so the
                    // failure keeps its contrast on the black strip in either appearance.
                    Item {
                        id: morePagesRow
                        objectName: "morePagesRow"
                        width: parent.width
                        visible: !root.viewModel.pagesComplete
                        // Room below for the bottom bar, so that at the strip's end it covers no Retry.
                        height: visible ? Math.max(morePages.implicitHeight, root._morePagesHeld) + 32 + root.barInset : 0
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 16
                            width: Math.min(parent.width - 32, 360)
                            height: morePages.implicitHeight
                            radius: 16
                            color: MorviColors.background
                            visible: root.viewModel.morePagesFailed
                        }
                        PagedListFooter {
                            id: morePages
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 16
                            width: Math.min(parent.width - 32, 360)
                            // A batch still to be asked for shows as on its way: reading on asks.
                            loading: !root.viewModel.morePagesFailed
                            failed: root.viewModel.morePagesFailed
                            message: root.viewModel.morePagesError
                            onRetry: {
                                root._morePagesHeld = morePages.implicitHeight
                                root.viewModel.retryMorePages()
                            }
                        }
                    }

                    Loader {
                        id: endAdRow
                        objectName: "endAdRow"
                        width: parent.width
                        active: root.viewModel.hasEndAd && root.viewModel.pagesComplete
                        visible: active
                        height: active && item ? (item as Item).implicitHeight : 0
                        sourceComponent: ReaderAdBannerView {
                            ad: root.viewModel.endAd // qmllint disable unqualified
                            mediaActive: root._endAdInView // qmllint disable unqualified
                            inView: layout.trailingInView // qmllint disable unqualified
                            onLinkLeftView: root.forceActiveFocus() // qmllint disable unqualified
                        }
                    }

                    VerticalReaderEpisodeFooter {
                        id: footer
                        objectName: "episodeFooter"
                        width: parent.width
                        // Only after the last page: never where a batch is missing.
                        hasPreviousEpisode: root.viewModel.hasPreviousEpisode && root.viewModel.pagesComplete
                        hasNextEpisode: root.viewModel.hasNextEpisode && root.viewModel.pagesComplete
                        reachable: layout.trailingInView
                        onPreviousEpisode: root.viewModel.requestPreviousEpisode()
                        onNextEpisode: root.viewModel.requestNextEpisode()
                        onFocusArrived: (button) => root.reveal(button)
                    }
                }
            }
        }
    }

    // Every turn of the wheel over the reader (see ReaderWheelRelay for why not a MouseArea).
    ReaderWheelRelay {
        target: root
        flickable: flick
        enabled: !root.viewModel.showSettings
        onTurned: (position, angleDelta, pixelDelta) => root.zoomByWheel(position, angleDelta, pixelDelta)
        onPageKey: (back) => root.scrollBy(back ? -0.9 : 0.9)
        onScrolled: root.viewModel.cancelJump()
    }

    Timer {
        id: singleTap
        // Qt 6.4's qmltypes give Qt.styleHints as a plain QObject, without QStyleHints' properties.
        interval: Qt.styleHints.mouseDoubleClickInterval // qmllint disable
        onTriggered: root.tapped()
    }

    function showInitialPage() {
        if (root.viewModel.sliderPageRequest >= 0)
            root.applyPageRequest()
        else
            root.scrollToPage(root.viewModel.currentPageIndex)
        root.reportCurrentPage()
    }

    // Once the strip and its rows have their sizes.
    function showInitialPageOnce() {
        if (root._shown || root.width <= 0 || root.height <= 0 || layout.pagesHeight <= 0)
            return
        root._shown = true
        root.showInitialPage()
    }
    property bool _shown: false
    // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
    onWidthChanged: Qt.callLater(root.showInitialPageOnce) // qmllint disable
    onHeightChanged: Qt.callLater(root.showInitialPageOnce) // qmllint disable
    // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
    Component.onCompleted: Qt.callLater(root.showInitialPageOnce) // qmllint disable
}
