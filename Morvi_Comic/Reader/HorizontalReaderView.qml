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
Item {
    id: root

    required property ReaderViewModel viewModel
    readonly property alias currentTab: pager.currentIndex
    readonly property bool rightToLeft: root.viewModel.horizontalReadingDirection === ReaderViewModel.RightToLeft
    readonly property int tabCount: tabs.count
    readonly property int _adOffset: root.viewModel.hasStartAd ? 1 : 0
    readonly property real _pixelRatio: Screen.devicePixelRatio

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
    Accessible.name: qsTr("Pages")
    // What a tap on a page does (show or hide the bars), for the keyboard and screen readers too.
    Accessible.onPressAction: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onLeftPressed: root.step(root.rightToLeft ? 1 : -1)
    Keys.onRightPressed: root.step(root.rightToLeft ? -1 : 1)
    // As in a document on the desktop, in reading order whatever the direction: PageDown and
    // Space the next page, PageUp and Shift+Space the one before, Home and End the first and the
    // last tab.
    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_PageDown: root.step(1); break
        case Qt.Key_PageUp: root.step(-1); break
        case Qt.Key_Space: root.step(event.modifiers & Qt.ShiftModifier ? -1 : 1); break
        case Qt.Key_Home: root.selectTab(0, false); break
        case Qt.Key_End: root.selectTab(tabs.count - 1, false); break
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
                Qt.callLater(() => root.selectTab(first, false)) // qmllint disable type
        }
    }

    ReaderPagerPrefetch {
        tabs: tabs
        currentTab: pager.currentIndex
        // Qt 6.4's qmltypes give Qt.size() a QSizeF, which the linter will not assign to a QSizeF property.
        pageSpace: Qt.size(pager.width, pager.height) // qmllint disable type
        devicePixelRatio: root._pixelRatio
    }

    Connections {
        target: root.viewModel
        function onSliderPageRequestChanged() { root.applyPageRequest(true) }
        function onPagesChanged() { root.applyPageRequest(false) }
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
                        onClicked: (mouse) => root.handleTap(root.mapFromItem(moreTab, mouse.x, mouse.y).x)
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
                        onClicked: (mouse) => root.handleTap(root.mapFromItem(adTab, mouse.x, mouse.y).x)
                    }
                    ReaderAdBannerView {
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width)
                        height: Math.min(implicitHeight, parent.height)
                        ad: tab.kind === "startAd" ? root.viewModel.startAd : root.viewModel.endAd // qmllint disable unqualified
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
                    onTapped: (x, y) => root.handleTap(root.mapFromItem(zoomable, x, y).x)
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Page %1 of %2").arg(tab.pageIndex + 1).arg(root.viewModel.episodePageCount) // qmllint disable unqualified

                    readonly property size fitted: ReaderLayout.fittedPageSize(tab.pageWidth, tab.pageHeight, pager.width, // qmllint disable unqualified
                                                                               Qt.size(pager.width, pager.height))
                    RetryingImage {
                        objectName: "pagePicture"
                        anchors.centerIn: parent
                        width: zoomable.fitted.width
                        height: zoomable.fitted.height
                        source: tab.mediaUrl // qmllint disable unqualified
                        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
                    }
                }
            }
        }
    }

    property bool _shown: false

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
