import QtQuick
import MorviUI
import MorviComic.Reader

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The episode as a pager, one page per screen: [start ad] + pages + [end ad], turned by swiping or
// by tapping a strip at either edge (only while the bars are hidden), left to right or right to
// left. While pages are still to come, a tab for them follows the pages loaded (a spinner, or the
// failed batch with Retry; turning to it asks again after a failure), and the end ad waits until
// the last page is in. Right to left reverses the order of the tabs, never the pictures. Each page can be zoomed.
// The selected page is reported to the view model; page requests select their page and are
// cleared, waiting for the page when it is not loaded yet. Only tabs next to the selected one
// exist, so only they hold pictures; the pages a reader turns to next are decoded beforehand.
// A notch of the wheel turns one page (a touchpad, a page per stretch of its pixels); Ctrl with
// the wheel, or with +, - and 0, zooms the page shown. A page is never drawn wider than its own
// pixels.
Item {
    id: root

    required property ReaderViewModel viewModel
    readonly property alias currentTab: pager.currentIndex
    readonly property bool rightToLeft: root.viewModel.horizontalReadingDirection === ReaderViewModel.RightToLeft
    readonly property int tabCount: tabs.count
    readonly property int _adOffset: root.viewModel.hasStartAd ? 1 : 0
    readonly property real _pixelRatio: Screen.devicePixelRatio
    // Raised whenever the recovery says pictures are to ask again (the service answered, or
    // their own waits ended): pages whose picture failed on the way and is among
    // `_askedSources` ask again (every one, when it is null).
    property int _askRound: 0
    property var _askedSources: null
    function askAgainForMissingPictures() {
        root._askedSources = null
        root._askRound += 1
    }
    function askAgainFor(sources) {
        root._askedSources = sources
        root._askRound += 1
    }
    // For tests, which shorten its waits.
    readonly property alias pictureRecovery: recovery

    ReaderPictureRecovery {
        id: recovery
        onAskAgain: (sources) => root.askAgainFor(sources)
    }

    signal tapped()

    function selectTab(tab, animated) {
        if (tab < 0 || tab >= tabs.count)
            return
        pager.highlightMoveDuration = animated ? 300 : 0
        pager.currentIndex = tab
        if (!animated)
            pager.positionViewAtIndex(tab, ListView.Beginning)
    }

    function step(delta) {
        // The reader moves on: a far jump still waiting for its pages does not take the view
        // away from here later.
        root.viewModel.cancelJump()
        const tab = ReaderLayout.steppedTab(pager.currentIndex, delta, tabs.count)
        if (tab >= 0)
            root.selectTab(tab, true)
    }

    // The outer quarters of the view turn pages while the bars are hidden (left and right on the
    // screen whatever the direction); any other single tap goes to the screen.
    function handleTap(x) {
        const step = root.viewModel.showControls ? 0 : ReaderLayout.edgeTapStep(x, root.width, root.rightToLeft)
        if (step !== 0)
            root.step(step)
        else
            root.tapped()
    }

    // Back on the page being read after a switch from the strip, even when that is the first
    // page: only an episode just opened starts on its start ad.
    function showReadingPage() {
        const k = root.viewModel.currentPageIndex
        if (k >= 0 && k < root.viewModel.pageCount)
            root.selectTab(ReaderLayout.tabForPage(k, root.viewModel.hasStartAd), false)
    }

    // The page on screen, when the current tab is a page (each page's view claims it as it
    // becomes current; a page gone leaves null behind).
    property ZoomableImageView _shownPage: null
    property int _shownPageTab: -1
    function currentZoomable() {
        return root._shownPage && root._shownPageTab === pager.currentIndex ? root._shownPage : null
    }

    // The zoom one notch of Ctrl and the wheel, or one zoom key, multiplies by.
    readonly property real zoomStep: 1.25
    // What the wheel has turned towards the next page and not spent yet (in wheel eighths of a
    // degree: 120 a notch; a touchpad's pixels count one for one).
    property real _wheelTurned: 0
    // The pixels of a touchpad that turn a page.
    readonly property real _touchpadPageTurn: 120

    function turnWheel(wheel) {
        const zoomable = root.currentZoomable()
        if (wheel.modifiers & Qt.ControlModifier) {
            const turn = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y / 120 : wheel.pixelDelta.y / 120
            if (zoomable && turn !== 0) {
                const at = zoomable.mapFromItem(root, wheel.x, wheel.y)
                zoomable.zoomBy(Math.pow(root.zoomStep, turn), at.x, at.y)
            }
            return
        }
        // Zoomed in, the wheel moves over the page, as in the strip.
        if (zoomable && zoomable.zoom > zoomable.minScale) {
            const line = wheelRelay.notchPixels
            zoomable.panBy(wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x / 120 * line,
                           wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 120 * line)
            return
        }
        // Down (or sideways towards the next page) reads on; up reads back.
        const pixels = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.pixelDelta.x
        const degrees = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
        const forward = pixels !== 0 ? -pixels / root._touchpadPageTurn * 120 : -degrees
        // A turn the other way drops what was left of the last.
        if (forward * root._wheelTurned < 0)
            root._wheelTurned = 0
        root._wheelTurned += forward
        while (Math.abs(root._wheelTurned) >= 120) {
            const step = root._wheelTurned > 0 ? 1 : -1
            root._wheelTurned -= step * 120
            root.step(step)
        }
    }

    function zoomByKeys(factor) {
        const zoomable = root.currentZoomable()
        if (zoomable)
            zoomable.zoomBy(factor, zoomable.width / 2, zoomable.height / 2)
    }

    function applyPageRequest(animated) {
        const request = root.viewModel.sliderPageRequest
        // A page that is not loaded yet waits for its batch.
        if (request < 0 || request >= root.viewModel.pageCount)
            return
        root.selectTab(ReaderLayout.tabForPage(request, root.viewModel.hasStartAd), animated)
        root.viewModel.sliderPageRequest = -1
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    // With the episode's title: after a change of episode a reader hears which one the pages are.
    Accessible.name: root.viewModel.episodeTitle.length > 0 ? qsTr("%1, pages").arg(root.viewModel.episodeTitle) : qsTr("Pages")
    // What a tap on a page does (show or hide the bars), for the keyboard and screen readers too.
    Accessible.onPressAction: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onLeftPressed: root.step(root.rightToLeft ? 1 : -1)
    Keys.onRightPressed: root.step(root.rightToLeft ? -1 : 1)
    // As in a document on the desktop, in reading order whatever the direction: PageDown and
    // Space the next page, PageUp and Shift+Space the one before, Home and End the first and the
    // last page of the episode.
    Keys.onPressed: (event) => {
        if (event.modifiers & Qt.ControlModifier) {
            switch (event.key) {
            case Qt.Key_Plus:
            case Qt.Key_Equal: root.zoomByKeys(root.zoomStep); break
            case Qt.Key_Minus: root.zoomByKeys(1 / root.zoomStep); break
            case Qt.Key_0: root.zoomByKeys(0); break
            default: return
            }
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_PageDown: root.step(1); break
        case Qt.Key_PageUp: root.step(-1); break
        // The episode's own first and last page, loading what is missing (see the strip).
        case Qt.Key_Home: root._jumpByKey = true; root.viewModel.jumpToFirstPage(); break
        case Qt.Key_End: root._jumpByKey = true; root.viewModel.jumpToLastPage(); break
        default: return
        }
        event.accepted = true
    }

    ReaderTabsModel {
        id: tabs
        pages: root.viewModel.pagesModel
        hasStartAd: root.viewModel.hasStartAd
        hasEndAd: root.viewModel.hasEndAd && root.viewModel.pagesComplete
        hasMoreTab: !root.viewModel.pagesComplete
    }

    // Pages that arrive while the reader waits on the tab of the pages to come: the first of
    // them is shown.
    property bool _onMoreTab: false
    Connections {
        target: tabs
        function onRowsInserted(parent, first, last) {
            if (root._onMoreTab)
                // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
                Qt.callLater(() => root.selectTab(first, false)) // qmllint disable
        }
    }

    ReaderPagerPrefetch {
        tabs: tabs
        currentTab: pager.currentIndex
        // Qt 6.4's qmltypes give Qt.size() a QSizeF, which the linter will not assign to a QSizeF property.
        pageSpace: Qt.size(pager.width, pager.height) // qmllint disable
        devicePixelRatio: root._pixelRatio
    }

    Connections {
        target: root.viewModel
        function onSliderPageRequestChanged() {
            // Home and End put their page on screen at once, as they did the first and last tab.
            root.applyPageRequest(!root._jumpByKey)
            if (root.viewModel.sliderPageRequest < 0)
                root._jumpByKey = false
        }
        // The service answers: a batch or the context came.
        function onPagesChanged() {
            root.applyPageRequest(false)
            recovery.serviceAnswered()
        }
        function onReaderContextChanged() { recovery.serviceAnswered() }
    }

    ListView {
        id: pager
        objectName: "horizontalPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        layoutDirection: root.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 300
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
        reuseItems: false
        clip: true
        model: tabs

        // A swipe is a move of the reader's, as a page turned by a key is.
        onDragStarted: root.viewModel.cancelJump()
        onCurrentIndexChanged: {
            root._onMoreTab = pager.currentIndex >= 0 && pager.currentIndex === tabs.count - (tabs.hasEndAd ? 2 : 1) && tabs.hasMoreTab
            if (!root._shown)
                return
            // Turned to the pages still to come after their batch failed: asked for again.
            if (root._onMoreTab && root.viewModel.morePagesFailed)
                root.viewModel.retryMorePages()
            const page = ReaderLayout.pageIndexForTab(pager.currentIndex, root.viewModel.pageCount, root.viewModel.hasStartAd)
            if (page >= 0)
                root.viewModel.didViewPage(page)
        }

        delegate: Item {
            id: tab
            required property int index
            required property string kind
            required property int pageIndex
            required property string mediaUrl
            required property real pageWidth
            required property real pageHeight

            objectName: tab.kind === "page" ? "pageTab" : "adTab"
            width: pager.width // qmllint disable unqualified
            height: pager.height // qmllint disable unqualified

            Loader {
                anchors.fill: parent
                sourceComponent: tab.kind === "page" ? pageContent : tab.kind === "more" ? moreContent : adContent
            }

            Component {
                id: moreContent
                Item {
                    id: moreTab
                    objectName: "morePagesTab"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: (mouse) => root.handleTap(root.mapFromItem(moreTab, mouse.x, mouse.y).x) // qmllint disable unqualified
                    }
                    // On a card of the app's own background, as the reader's error is.
                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 32, 360)
                        height: morePages.implicitHeight
                        radius: 16
                        color: MorviColors.background
                        visible: root.viewModel.morePagesFailed // qmllint disable unqualified
                    }
                    PagedListFooter {
                        id: morePages
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 32, 360)
                        loading: !root.viewModel.morePagesFailed // qmllint disable unqualified
                        failed: root.viewModel.morePagesFailed // qmllint disable unqualified
                        message: root.viewModel.morePagesError // qmllint disable unqualified
                        onRetry: root.viewModel.retryMorePages() // qmllint disable unqualified
                    }
                }
            }

            Component {
                id: adContent
                Item {
                    id: adTab
                    MouseArea {
                        anchors.fill: parent
                        onClicked: (mouse) => root.handleTap(root.mapFromItem(adTab, mouse.x, mouse.y).x) // qmllint disable unqualified
                    }
                    ReaderAdBannerView {
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width)
                        height: Math.min(implicitHeight, parent.height)
                        ad: tab.kind === "startAd" ? root.viewModel.startAd : root.viewModel.endAd // qmllint disable unqualified
                        inView: tab.index === pager.currentIndex // qmllint disable unqualified
                        onLinkLeftView: root.forceActiveFocus() // qmllint disable unqualified
                    }
                }
            }

            Component {
                id: pageContent
                ZoomableImageView {
                    id: zoomable
                    objectName: "pageZoom"
                    minScale: 1.0
                    maxScale: 4.0
                    // The edge strips turn pages at once while the bars are hidden.
                    immediateTapEdge: root.viewModel.showControls ? 0 : ReaderLayout.edgeTapShare() // qmllint disable unqualified
                    immediateTapFrame: root // qmllint disable unqualified
                    onTapped: (x, y) => root.handleTap(root.mapFromItem(zoomable, x, y).x) // qmllint disable unqualified
                    readonly property bool current: tab.index === pager.currentIndex // qmllint disable unqualified
                    function claim() {
                        if (!zoomable.current)
                            return
                        root._shownPage = zoomable // qmllint disable unqualified
                        root._shownPageTab = tab.index // qmllint disable unqualified
                    }
                    onCurrentChanged: {
                        zoomable.claim()
                        // A reader on the keys hears the page turned to by its label: the pager
                        // keeps the focus, the page is where the reader's attention is.
                        if (zoomable.current && root.activeFocus) // qmllint disable unqualified
                            AccessibleAnnouncer.focusMoved(zoomable)
                    }
                    Component.onCompleted: zoomable.claim()
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Page %1 of %2").arg(tab.pageIndex + 1).arg(root.viewModel.episodePageCount) // qmllint disable unqualified

                    // Fitted into the pager, and no wider than its own pixels.
                    readonly property size fitted: ReaderLayout.pagerPageSize(tab.pageWidth, tab.pageHeight, pager.width, // qmllint disable unqualified
                                                                              Qt.size(pager.width, pager.height), root._pixelRatio) // qmllint disable unqualified
                    RetryingImage {
                        objectName: "pagePicture"
                        anchors.centerIn: parent
                        width: zoomable.fitted.width
                        height: zoomable.fitted.height
                        source: tab.mediaUrl // qmllint disable unqualified
                        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
                        askRound: root._askRound // qmllint disable unqualified
                        askedSources: root._askedSources // qmllint disable unqualified
                        // Turned to again: a picture still missing is asked for once more.
                        inView: zoomable.current
                        // A page shows: the records of the pages still to come are fetched
                        // behind it, for a jump to find them at hand.
                        onArrived: {
                            recovery.pictureArrived(tab.mediaUrl) // qmllint disable unqualified
                            root.viewModel.readAhead() // qmllint disable unqualified
                        }
                        onFailedOnTheWay: recovery.pictureFailed(tab.mediaUrl) // qmllint disable unqualified
                    }
                }
            }
        }
    }

    property bool _shown: false
    // Home or End asked for the page now requested.
    property bool _jumpByKey: false

    // Every turn of the wheel over the reader (see ReaderWheelRelay for why not a MouseArea).
    ReaderWheelRelay {
        id: wheelRelay
        target: root
        enabled: !root.viewModel.showSettings
        onTurned: (position, angleDelta, pixelDelta, modifiers) => root.turnWheel({ x: position.x, y: position.y, angleDelta: angleDelta, pixelDelta: pixelDelta, modifiers: modifiers })
        onPageKey: (back) => root.step(back ? -1 : 1)
    }

    // Back on the page being read; that page is reported once.
    Component.onCompleted: {
        const k = root.viewModel.currentPageIndex
        if (k >= 1 && k < root.viewModel.pageCount)
            root.selectTab(ReaderLayout.tabForPage(k, root.viewModel.hasStartAd), false)
        root._shown = true
        const page = ReaderLayout.pageIndexForTab(pager.currentIndex, root.viewModel.pageCount, root.viewModel.hasStartAd)
        if (page >= 0)
            root.viewModel.didViewPage(page)
        root.applyPageRequest(false)
    }
}
