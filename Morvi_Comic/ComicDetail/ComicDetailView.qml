import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicDetail

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The page of one comic. It reads everything from its view model and keeps only where it leads:
// the episode open in the reader, the bookmark sheet, and the pages it pushes (through the screen
// factory). It loads each time it comes on screen, a return from a pushed page included.
Item {
    id: root
    required property ComicDetailViewModel viewModel
    // Opens other areas' screens by name (the app's factory unless a test gives its own).
    property var screenFactory: ScreenFactory
    // The copy button's feedback; replaceable for tests.
    property MorCodeCopyFeedback copyFeedback: MorCodeCopyFeedback {}
    // The same for the share link.
    property MorCodeCopyFeedback linkFeedback: MorCodeCopyFeedback {}

    // The navigation stack the page is in (a page shown inside another passes its own).
    property T.StackView stack: null
    readonly property bool canGoBack: stack !== null && stack.depth > 1 && stack.currentItem !== null
    // Where the page leads; set by its buttons, cleared as the destination closes.
    property string selectedEpisodeId: ""
    property bool showBookmarkSheet: false
    readonly property real heroHeight: 480
    readonly property var comic: viewModel.comicData
    readonly property bool showsContent: !viewModel.isLoading && !viewModel.hasError && viewModel.hasComic
    // Opened through the screen factory: name and properties of the last request (for tests and
    // for a shell without a factory yet).
    signal screenRequested(string name, var properties)

    objectName: "comicDetailView"
    Accessible.role: Accessible.Pane
    Accessible.name: root.comic.title !== undefined ? root.comic.title : qsTr("Comic")

    // The one place the page opens another screen: pushed on its stack through the factory; a
    // destination whose source is missing, or that nobody registered, is an empty page.
    function navigate(name, properties) {
        root.screenRequested(name, properties)
        if (!root.stack)
            return
        const missing = (name === "knightComics" && !root.viewModel.hasCreator)
            || (name === "episodeList" && !root.viewModel.hasComic)
            || (name === "commentList" && properties.comicId === "")
        if (!missing && root.screenFactory && root.screenFactory.has(name))
            root.screenFactory.push(root.stack, name, properties)
        else
            root.stack.push(emptyPage)
    }
    Component {
        id: emptyPage
        Item {
            objectName: "emptyDestination"
            Rectangle {
                anchors.fill: parent
                color: MorviColors.background
            }
            Keys.onEscapePressed: root.stack.pop() // qmllint disable unqualified
        }
    }
    // The item this page is on its stack as (the screen around it, when there is one).
    property Item stackPage: root
    // Pops whatever was pushed over this page.
    function returnHere() {
        if (root.stack && root.stack.currentItem !== root.stackPage)
            root.stack.pop(root.stackPage)
    }
    // A comic code tapped in a comment: the linked comic page resolves it.
    function openComicReference(code) {
        if (code.length > 0)
            root.navigate("linkedComic", { "comicReference": code })
    }
    function openEpisode(episodeId) {
        if (episodeId.length > 0)
            root.selectedEpisodeId = episodeId
    }
    function compact(value) {
        return root.viewModel.compactNumber(value)
    }
    function reload() {
        root.viewModel.startLoad()
    }

    // Each appearance loads again: first show, and every return from a page pushed over it.
    StackView.onActivated: viewModel.appeared()
    // Shown inside another page (ComicDetailScreen), that page reports the appearances.
    Component.onCompleted: if (!root.stack) viewModel.appeared()

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    // ---- top bar: back, bookmark, share; opaque with the title once the cover has gone ----
    // Before the content in the item tree, so Tab meets it first, as it is read; drawn over the
    // content by its z. After the content, a Tab from its last button went round through the
    // window's navigation before reaching the comic's title.
    MorviCollapsingTopBar {
        id: topBar
        objectName: "comicTopBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 2
        collapsed: root.showsContent && scroller.contentY > hero.collapseAt - topBar.height
        title: root.comic.title !== undefined ? root.comic.title : ""
        leadingWidth: Math.max(8, hero.textLeft - 8) + 44
        trailingWidth: toolbar.width + Math.max(8, hero.textLeft - 8)

        BarButton {
            objectName: "backButton"
            anchors.left: parent.left
            // Back and the trailing buttons keep to the content's column on a wide pane.
            anchors.leftMargin: Math.max(8, hero.textLeft - 8)
            anchors.verticalCenter: parent.verticalCenter
            visible: root.canGoBack
            symbol: "chevron.left"
            accessibleName: qsTr("Back")
            onClicked: root.stack.pop()
        }

        Row {
            id: toolbar
            objectName: "toolbar"
            anchors.right: parent.right
            anchors.rightMargin: Math.max(8, hero.textLeft - 8)
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsContent
            spacing: 4
            BarButton {
                objectName: "bookmarkButton"
                symbol: root.viewModel.isBookmarked ? "bookmark.fill" : "bookmark"
                tint: root.viewModel.isBookmarked ? MorviColors.accent : MorviColors.label
                accessibleName: (root.viewModel.isBookmarked ? qsTr("Bookmarked") : qsTr("Bookmark"))
                    + (root.viewModel.bookmarkPending ? ", " + qsTr("not confirmed yet") : "")
                // The reader's choice, shown while the service has not confirmed it.
                opacity: root.viewModel.bookmarkPending ? 0.6 : 1
                onClicked: root.showBookmarkSheet = true
            }
            BarButton {
                id: shareButton
                objectName: "shareButton"
                visible: root.viewModel.canShare
                symbol: root.linkFeedback.didCopy ? "checkmark" : "square.and.arrow.up"
                accessibleName: root.linkFeedback.didCopy ? qsTr("Link Copied") : qsTr("Share")
                onClicked: shareMenu.openBelow(shareButton)
                MorviMenu {
                    id: shareMenu
                    objectName: "shareMenu"
                    MorviMenuItem {
                        objectName: "copyLinkItem"
                        text: qsTr("Copy Link")
                        onTriggered: root.linkFeedback.copy(root.viewModel.shareUrl())
                    }
                }
            }
        }
    }

    // ---- loading ----
    Column {
        id: skeleton
        objectName: "comicDetailSkeleton"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: root.viewModel.isLoading
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("Loading")

        ShimmerPlaceholder {
            width: parent.width
            height: 480
        }
        Column {
            x: 16
            width: parent.width - 32
            topPadding: 16
            spacing: 12
            ShimmerPlaceholder {
                width: Math.min(200, parent.width)
                height: 16
            }
            Row {
                width: parent.width
                spacing: 12
                ShimmerPlaceholder {
                    width: parent.width - 2 * (52 + 12)
                    height: 52
                }
                ShimmerPlaceholder {
                    width: 52
                    height: 52
                }
                ShimmerPlaceholder {
                    width: 52
                    height: 52
                }
            }
            ShimmerPlaceholder {
                width: parent.width
                height: 60
            }
        }
    }

    // ---- error ----
    ErrorStateView {
        objectName: "comicDetailError"
        anchors.fill: parent
        visible: !root.viewModel.isLoading && root.viewModel.hasError
        message: root.viewModel.errorText
        // A comic the service does not have comes back with no Retry.
        retryable: root.viewModel.canRetryLoad
        onRetryAction: root.reload()
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.viewModel.errorText
    }

    // ---- content ----
    Flickable {
        id: scroller
        objectName: "comicDetailContent"
        anchors.fill: parent
        visible: root.showsContent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        // Keeps the focused control in view while tabbing through the page.
        function reveal(item) {
            if (!item || !root.showsContent)
                return
            const top = item.mapToItem(content, 0, 0).y
            const bottom = top + item.height
            if (top < contentY + 60)
                contentY = Math.max(0, top - 60)
            else if (bottom > contentY + height)
                contentY = Math.min(contentHeight - height, bottom - height + 16)
        }
        // Only what is on the page: a sheet's field over the page lies within the page's area
        // too, and following it scrolled the page behind the sheet.
        function holds(item) {
            for (let up = item; up; up = up.parent) {
                if (up === content)
                    return true
            }
            return false
        }
        Connections {
            target: root.Window.window
            function onActiveFocusItemChanged() {
                const item = root.Window.window ? root.Window.window.activeFocusItem : null
                if (item && scroller.holds(item))
                    scroller.reveal(item)
            }
        }

        // Everything keeps a readable width, centred in a wide pane, its text at the same edge as
        // the lists'; the phone's cover and the wide cover's band alone span the pane.
        Column {
            id: content
            x: Math.max(0, Math.floor((scroller.width - MorviLayout.readableWidth) / 2))
            width: scroller.width - 2 * x
            bottomPadding: 40

            // 1-4. The header: the cover, the title, the categories, the date, episodes and status,
            // and Read with the reactions. On a phone the cover stretches when the page is pulled
            // down, stays pinned to the top and carries the title at its foot, the facts under it.
            // On a wide pane the whole cover stands at its own shape: in two columns where the
            // readable column leaves room beside it (the cover on the left, the title, facts and
            // actions beside it, all in the column), otherwise on a band of its blurred colours
            // with the title and the facts under the band, at the column's edge as the text below.
            Item {
                id: hero
                objectName: "coverHeader"
                readonly property var layout: root.viewModel ? root.viewModel.heroLayout(scroller.width, scroller.height)
                                                             : ({ wide: false, bandHeight: 0, coverHeight: 0, twoColumns: false })
                readonly property bool wide: hero.layout.wide
                readonly property bool twoColumns: hero.layout.twoColumns
                readonly property real bandHeight: hero.twoColumns ? 0 : hero.wide ? hero.layout.bandHeight : root.heroHeight
                readonly property real pull: Math.max(-scroller.contentY, 0)
                readonly property string source: root.comic.thumbnailUrl !== undefined ? root.comic.thumbnailUrl : ""
                // Where the content's text starts and ends, in the header's own coordinates.
                readonly property real textLeft: content.x + MorviLayout.pageMargin
                readonly property real textRight: content.x + content.width - MorviLayout.pageMargin
                // Where the text beside the cover starts in two columns.
                readonly property real besideLeft: wholeCover.x + wholeCover.width + 24
                // The top bar scrolls its title in once the page's own title has gone under it.
                readonly property real collapseAt: hero.twoColumns ? title.y + title.height : hero.bandHeight
                x: -content.x
                width: scroller.width
                height: hero.twoColumns ? Math.max(wholeCover.y + wholeCover.height, facts.y + facts.height) + 8
                                        : facts.y + facts.height
                z: 1

                Item {
                    id: band
                    objectName: "coverBand"
                    visible: !hero.twoColumns
                    width: parent.width
                    y: -hero.pull
                    height: hero.bandHeight + hero.pull
                    clip: true

                    // Phone: the cover filling the header.
                    MorviImage {
                        objectName: "coverImage"
                        anchors.fill: parent
                        visible: !hero.wide
                        source: hero.wide ? "" : hero.source
                        // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
                        // to this QSize property.
                        sourceSize: Qt.size(Math.ceil(hero.width * Screen.devicePixelRatio), // qmllint disable
                                            Math.ceil(root.heroHeight * Screen.devicePixelRatio))
                        fillMode: MorviImageItem.PreserveAspectCrop
                        Accessible.ignored: true
                    }

                    // Wide: the cover's colours, blurred by decoding it a few pixels across and
                    // letting the scaling smooth them, toned towards the page.
                    MorviImage {
                        objectName: "coverBackdrop"
                        anchors.fill: parent
                        visible: hero.wide && !hero.twoColumns
                        source: hero.wide && !hero.twoColumns ? hero.source : ""
                        // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
                        // to this QSize property.
                        sourceSize: Qt.size(12, 12) // qmllint disable
                        fillMode: MorviImageItem.PreserveAspectCrop
                        Accessible.ignored: true
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: hero.wide
                        color: Qt.rgba(MorviColors.background.r, MorviColors.background.g, MorviColors.background.b, 0.45)
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: !hero.wide
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: "transparent" }
                            GradientStop { position: 0.33; color: "transparent" }
                            GradientStop { position: 0.67; color: Qt.rgba(MorviColors.background.r, MorviColors.background.g, MorviColors.background.b, 0.6) }
                            GradientStop { position: 1.0; color: MorviColors.background }
                        }
                    }
                    // However light or dark the cover is where the title crosses it.
                    PictureScrim {
                        objectName: "titleScrim"
                        anchors.fill: parent
                        visible: !hero.wide
                        textTop: title.y - band.y
                        textColor: title.color
                        scrimColor: MorviColors.background
                        opaqueFoot: true
                    }
                }

                // The whole cover at its own shape: centred on the band, or in two columns at the
                // column's leading edge under the top bar.
                MorviImage {
                    id: wholeCover
                    objectName: "wholeCover"
                    readonly property real aspect: wholeCover.ready && implicitHeight > 0
                                                   ? implicitWidth / implicitHeight : 2 / 3
                    visible: hero.wide
                    x: hero.twoColumns ? hero.textLeft : Math.round((hero.width - width) / 2)
                    y: hero.twoColumns ? topBar.height + 8 : Math.round((hero.bandHeight - height) / 2)
                    // Never taller than the picture's own pixels: a small cover stands at its size
                    // rather than blurred up to the layout's.
                    height: wholeCover.ready && implicitHeight > 0
                            ? Math.min(hero.layout.coverHeight, implicitHeight / Screen.devicePixelRatio)
                            : hero.layout.coverHeight
                    width: Math.min(hero.width - 48, height * wholeCover.aspect)
                    source: hero.wide ? hero.source : ""
                    // Decoded by the layout's height alone (the decoder never enlarges): the width
                    // follows the picture's shape.
                    // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
                    // to this QSize property.
                    sourceSize: Qt.size(1, Math.ceil(hero.layout.coverHeight * Screen.devicePixelRatio)) // qmllint disable
                    fillMode: MorviImageItem.PreserveAspectFit
                    radius: 12
                    Accessible.ignored: true
                }

                Text {
                    id: title
                    objectName: "comicTitle"
                    // On the phone's cover, centred over its foot; under the band, or beside the
                    // cover in two columns, at the text's edge as the facts under it.
                    x: hero.twoColumns ? hero.besideLeft : hero.wide ? hero.textLeft : 24
                    width: (hero.wide ? hero.textRight : hero.width - 24) - x
                    y: hero.twoColumns ? wholeCover.y : hero.wide ? hero.bandHeight + 16 : hero.bandHeight - 16 - height
                    text: root.comic.title !== undefined ? root.comic.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    // Grows upward from the cover's foot with its lines; a very long title stops at three.
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    horizontalAlignment: hero.wide ? Text.AlignLeft : Text.AlignHCenter
                    font: MorviTypography.styled(MorviTypography.Title1, Font.Bold)
                    color: MorviColors.label
                    // The comic's facts are Tab stops, read in the order they are shown: a reader
                    // tabbing from the title otherwise went straight to the actions below them.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    MorviFocusRing {}
                }

                // 2-4. The categories, the date, episodes and status, and Read with the reactions:
                // under the title, or beside the cover under the title in two columns. Laid out as
                // the content's own rows (their text 16 in from the block's edge).
                Column {
                    id: facts
                    objectName: "comicFacts"
                    x: (hero.twoColumns ? hero.besideLeft : hero.textLeft) - MorviLayout.pageMargin
                    y: hero.twoColumns || hero.wide ? title.y + title.height : hero.bandHeight
                    width: hero.textRight + MorviLayout.pageMargin - x

                    // 2. Categories.
                    Text {
                        objectName: "categoryLine"
                        x: 16
                        width: parent.width - 32
                        topPadding: 12
                        visible: text.length > 0
                        text: root.comic.categoryLine !== undefined ? root.comic.categoryLine : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: MorviTypography.subheadline
                        color: MorviColors.secondaryLabel
                        // The comic's facts are read in the order they are shown, after the title: a
                        // screen reader that skipped them went from the title straight to far below.
                        activeFocusOnTab: visible
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        MorviFocusRing {}
                    }

                    // 3. Date, episodes, status.
                    Item {
                        width: parent.width
                        height: metaRow.height + 8
                        Row {
                            id: metaRow
                            objectName: "metaRow"
                            x: 16
                            y: 8
                            spacing: 6
                            Text {
                                objectName: "dateText"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: text.length > 0
                                text: root.comic.dateText !== undefined ? root.comic.dateText : ""
                                textFormat: Text.PlainText
                                font: MorviTypography.caption
                                color: MorviColors.secondaryLabel
                                activeFocusOnTab: visible
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                MorviFocusRing {}
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "·"
                                textFormat: Text.PlainText
                                font: MorviTypography.caption
                                color: MorviColors.secondaryLabel
                                Accessible.ignored: true
                            }
                            Text {
                                objectName: "episodeCount"
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("%n episode(s)", "", root.comic.totalEpisodes !== undefined ? root.comic.totalEpisodes : 0)
                                textFormat: Text.PlainText
                                font: MorviTypography.caption
                                color: MorviColors.secondaryLabel
                                activeFocusOnTab: visible
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                MorviFocusRing {}
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: statusText.implicitWidth + 12
                                height: statusText.implicitHeight + 4
                                radius: 4
                                color: "transparent"
                                border.width: 1
                                border.color: Qt.rgba(MorviColors.secondaryLabel.r, MorviColors.secondaryLabel.g, MorviColors.secondaryLabel.b, 0.5)
                                Text {
                                    id: statusText
                                    objectName: "statusBadge"
                                    anchors.centerIn: parent
                                    text: root.comic.finished ? qsTr("Completed") : qsTr("Ongoing")
                                    textFormat: Text.PlainText
                                    font: MorviTypography.styled(MorviTypography.Caption2, Font.Medium)
                                    color: MorviColors.secondaryLabel
                                    activeFocusOnTab: visible
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                    MorviFocusRing {}
                                }
                            }
                        }
                    }

                    // 4. Read or continue, and the two reactions.
                    Item {
                        width: parent.width
                        height: 50 + 16
                        Row {
                            x: 16
                            y: 16
                            // At a readable length on a wide pane, from the page's leading edge.
                            width: Math.min(parent.width - 32, MorviLayout.readableWidth)
                            spacing: 12

                            MorviPrimaryButton {
                                id: readButton
                                objectName: "readButton"
                                width: parent.width - reactions.width - 12
                                title: root.viewModel.hasReadingProgress
                                       // Qt 6.4's qmllint knows no qint64 (qlonglong); the engine reads it as a number.
                                       ? qsTr("Continue EP. %1").arg(root.viewModel.continueEpisodeOrder) // qmllint disable
                                       : qsTr("Read")
                                enabled: root.viewModel.hasReadingProgress || root.viewModel.firstEpisodeId.length > 0
                                onClicked: root.openEpisode(root.viewModel.hasReadingProgress
                                                            ? root.viewModel.continueEpisodeId
                                                            : root.viewModel.firstEpisodeId)
                            }

                            Item {
                                id: reactions
                                objectName: "reactionsCapsule"
                                width: likeButton.width + 1 + tolimoButton.width
                                height: 50
                                MorviGlassBackground {
                                    anchors.fill: parent
                                    cornerRadius: 22
                                }
                                Row {
                                    anchors.fill: parent
                                    ReactionButton {
                                        id: likeButton
                                        objectName: "likeButton"
                                        active: root.viewModel.isLiked
                                        activeColor: MorviColors.pinkFill
                                        symbol: active ? "heart.fill" : "heart"
                                        countText: root.compact(root.comic.totalLikes)
                                        accessibleName: qsTr("Like") + ", " + countText
                                            + (root.viewModel.likePending ? ", " + qsTr("not confirmed yet") : "")
                                        // The reader's choice, shown while the service has not confirmed it.
                                        opacity: root.viewModel.likePending ? 0.6 : 1
                                        onClicked: root.viewModel.startToggleLike()
                                        leftRadius: 22
                                    }
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 1
                                        height: 24
                                        color: MorviColors.separator
                                    }
                                    ReactionButton {
                                        id: tolimoButton
                                        objectName: "tolimoButton"
                                        active: root.viewModel.isTolimo
                                        activeColor: MorviColors.orangeFill
                                        emoji: "🤔"
                                        countText: root.compact(root.comic.totalTolimo)
                                        accessibleName: qsTr("Tolimo") + ", " + countText
                                            + (root.viewModel.tolimoPending ? ", " + qsTr("not confirmed yet") : "")
                                        opacity: root.viewModel.tolimoPending ? 0.6 : 1
                                        onClicked: root.viewModel.startToggleTolimo()
                                        rightRadius: 22
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // 5. Description.
            ExpandableText {
                objectName: "description"
                x: 16
                width: parent.width - 32
                topPadding: 16
                visible: root.comic.description !== undefined && root.comic.description.length > 0
                text: visible ? root.comic.description : ""
            }

            // 6. Statistics.
            Item {
                width: parent.width
                height: stats.height + 16
                Row {
                    id: stats
                    x: 16
                    y: 16
                    spacing: 20
                    StatItem {
                        objectName: "readsStat"
                        icon: "book"
                        valueText: root.compact(root.comic.totalReads)
                        label: qsTr("Reads")
                        color: "#007AFF"
                    }
                    StatItem {
                        objectName: "bookmarksStat"
                        icon: "bookmark"
                        valueText: root.compact(root.comic.totalBookmarks)
                        label: qsTr("Bookmarks")
                        color: MorviColors.orange
                    }
                }
            }

            ComicDetailSections {
                viewModel: root.viewModel
                copyFeedback: root.copyFeedback
                onNavigate: (name, properties) => root.navigate(name, properties)
                onOpenEpisode: (episodeId) => root.openEpisode(episodeId)
                onOpenComicReference: (code) => root.openComicReference(code)
                onReturnHere: root.returnHere()
                width: parent.width
            }
        }
    }

    // A reaction or bookmark change that failed.
    ActionNotice {
        text: root.viewModel.actionError
        actionText: root.viewModel.changeFateUnknown ? qsTr("Check again") : ""
        onDismissed: root.viewModel.dismissActionError()
        onActionTriggered: root.viewModel.checkChangesAgain()
    }

    Keys.onEscapePressed: function(event) {
        if (root.canGoBack) {
            root.stack.pop()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    // ---- the reader over the whole window, for the selected episode ----
    onSelectedEpisodeIdChanged: selectedEpisodeId.length > 0 ? readerCover.open() : readerCover.close()
    Popup {
        id: readerCover
        objectName: "readerCover"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: Rectangle { color: MorviColors.readerBackground }
        // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
        // builds it as it completes either way; an item handed over would land in the popup's content.
        contentItem: Loader { // qmllint disable deferred-property-id
            id: readerLoader
            objectName: "readerLoader"
            active: readerCover.visible
            focus: true
            // Closing the reader closes the cover.
            Connections {
                target: readerLoader.item
                ignoreUnknownSignals: true
                function onCloseRequested() { root.selectedEpisodeId = "" }
            }
            Keys.onEscapePressed: root.selectedEpisodeId = ""
        }
        onOpened: {
            const args = root.viewModel.readerArguments(root.selectedEpisodeId)
            root.screenRequested("reader", args)
            if (!root.screenFactory || !root.screenFactory.has("reader"))
                return
            // The reader is a cover of its own over the window; when it closes, so does this one.
            const reader = ScreenCovers.open(root, root.screenFactory.url("reader"), {
                episodeId: args.episodeId,
                totalPages: args.totalPages,
                comicId: root.viewModel.comicId,
                episodeOrder: args.episodeOrder,
                episodeTitle: args.episodeTitle
            })
            // open() gives the cover as a QObject: its closed signal is the loaded file's own.
            if (reader && reader.closed) // qmllint disable
                reader.closed.connect(() => { root.selectedEpisodeId = "" }) // qmllint disable
        }
        onClosed: {
            root.selectedEpisodeId = ""
            // The reader saved where it stopped: read marks and the continue button follow.
            root.viewModel.refreshReadingState()
            root.reload()
        }
    }

    // ---- the bookmark sheet ----
    onShowBookmarkSheetChanged: showBookmarkSheet ? bookmarkDrawer.open() : bookmarkDrawer.close()
    MorviSheet {
        id: bookmarkDrawer
        objectName: "bookmarkDrawer"
        accessibleName: root.viewModel.isBookmarked ? qsTr("Move to Folder") : qsTr("Bookmark")
        parent: Overlay.overlay
        // On a phone the sheet rises half the window from its foot. Floating on a wide window it
        // is a card as tall as the folders and buttons it holds (within the window), standing in
        // the window's middle, not a half-window card with a band of empty ground under a folder
        // or two: the card is as tall as the content last said it needs.
        restingHeight: Math.max(320, (root.Window.window ? root.Window.window.height : root.height) * 0.5)
        onClosed: root.showBookmarkSheet = false
        onOpened: {
            root.viewModel.startLoadBookmarkFolders()
            const sheet = sheetLoader.item as Item
            sheet.forceActiveFocus()
            // The keys are in the sheet; a reader is put on its title, not on its unnamed ground.
            AccessibleAnnouncer.popupOpened(bookmarkDrawer)
        }
        padding: 0
        // The folder chooser paints the window's ground: a floating card ends in it.
        footColor: MorviColors.background
        // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
        // builds it as it completes either way; an item handed over would land in the popup's content.
        contentItem: Loader { // qmllint disable deferred-property-id
            id: sheetLoader
            // A new sheet, with nothing selected, each time it opens.
            active: root.showBookmarkSheet
            sourceComponent: BookmarkFolderSheet {
                id: folderSheet
                objectName: "bookmarkSheet"
                // Handed over as it changes rather than bound, so the card keeps its height as it
                // slides shut after the content is gone.
                onNeededHeightChanged: bookmarkDrawer.centredContentHeight = folderSheet.neededHeight // qmllint disable unqualified
                Component.onCompleted: bookmarkDrawer.centredContentHeight = folderSheet.neededHeight // qmllint disable unqualified
                folders: root.viewModel.bookmarkFolderList // qmllint disable unqualified
                loading: root.viewModel.isLoadingBookmarkFolders // qmllint disable unqualified
                errorText: root.viewModel.bookmarkFoldersError // qmllint disable unqualified
                onRetry: root.viewModel.startLoadBookmarkFolders() // qmllint disable unqualified
                isBookmarked: root.viewModel.isBookmarked // qmllint disable unqualified
                onSave: function(folderId) {
                    root.showBookmarkSheet = false // qmllint disable unqualified
                    root.viewModel.startAddBookmark(folderId)
                }
                onRemove: {
                    root.showBookmarkSheet = false // qmllint disable unqualified
                    root.viewModel.startRemoveBookmark()
                }
                onCancel: root.showBookmarkSheet = false // qmllint disable unqualified
            }
        }
    }

    component BarButton: T.AbstractButton {
        id: bar
        property string symbol: ""
        property color tint: MorviColors.label
        property string accessibleName: ""
        implicitWidth: 40
        implicitHeight: 36
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: bar.accessibleName
        Accessible.onPressAction: bar.clicked()
        Keys.onReturnPressed: bar.clicked()
        Keys.onEnterPressed: bar.clicked()
        background: MorviGlassBackground {
            cornerRadius: 18
            border.width: bar.visualFocus ? 2 : 1
            border.color: bar.visualFocus ? MorviColors.accent : MorviColors.fieldStroke
            MorviHoverTint {
                radius: parent.radius
                pressed: bar.down
            }
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                name: bar.symbol
                size: 14
                color: bar.tint
            }
        }
    }

    component ReactionButton: T.AbstractButton {
        id: reaction
        property bool active: false
        property color activeColor: MorviColors.pinkFill
        property string symbol: ""
        property string emoji: ""
        property string countText: ""
        property string accessibleName: ""
        property real leftRadius: 0
        property real rightRadius: 0
        implicitWidth: reactionRow.implicitWidth + 32
        implicitHeight: 50
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: reaction.accessibleName
        Accessible.onPressAction: reaction.clicked()
        // A reader hears it checked while given, and hears it change.
        Component.onCompleted: AccessibleAnnouncer.describeChoice(reaction, AccessibleAnnouncer.Toggle, "active")
        Keys.onReturnPressed: reaction.clicked()
        Keys.onEnterPressed: reaction.clicked()
        background: Rectangle {
            color: reaction.active ? reaction.activeColor : "transparent"
            radius: 22
            border.width: reaction.visualFocus ? 2 : 0
            border.color: MorviColors.accent
            opacity: reaction.down ? 0.8 : 1
            MorviHoverTint {
                radius: parent.radius
                pressed: reaction.down
            }
        }
        // Built beside and handed over: an id inside the deferred contentItem would make it immediate
        // anyway.
        contentItem: reactionContent
        Item {
            id: reactionContent
            Row {
                id: reactionRow
                anchors.centerIn: parent
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: reaction.symbol.length > 0
                    name: reaction.symbol
                    size: 16
                    color: reaction.active ? "white" : MorviColors.label
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: reaction.emoji.length > 0
                    text: reaction.emoji
                    textFormat: Text.PlainText
                    font: MorviTypography.system(14)
                    // Without a colour emoji font the glyph is drawn in the text colour.
                    color: reaction.active ? "white" : MorviColors.label
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: reaction.countText
                    textFormat: Text.PlainText
                    font: MorviTypography.styled(MorviTypography.Caption1, Font.DemiBold)
                    color: reaction.active ? "white" : MorviColors.label
                }
            }
        }
    }
}
