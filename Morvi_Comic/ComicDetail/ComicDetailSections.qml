import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicDetail

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The lower half of the comic page: short code, uploader, sponsored card, episodes, similar
// comics, authors, translation teams, tags, languages and the latest comments. Each row reads the
// page's view model and sets where the page leads.
Column {
    id: root
    required property ComicDetailViewModel viewModel
    required property MorCodeCopyFeedback copyFeedback
    // What the rows ask of the page they sit on.
    signal navigate(string name, var properties)
    signal openEpisode(string episodeId)
    signal openComicReference(string code)
    signal returnHere()
    readonly property var comic: viewModel.comicData

    component Gap: Item {
        width: 1
        height: 24
    }

    // 7. Short code.
    Gap { visible: shortCode.visible }
    Column {
        id: shortCode
        objectName: "shortCodeSection"
        width: root.width
        visible: root.comic.morCode !== undefined && root.comic.morCode.length > 0
        spacing: 12
        SectionTitle {
            x: 16
            width: parent.width - 32
            text: qsTr("MC Code")
        }
        Row {
            x: 16
            spacing: 6
            TextEdit {
                objectName: "shortCodeText"
                anchors.verticalCenter: parent.verticalCenter
                text: shortCode.visible ? root.comic.morCode : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font: MorviTypography.monospaced(15, Font.Medium)
                color: MorviColors.label
                // The code itself, read by Tab with its title: a reader heard only "Copy MC Code".
                activeFocusOnTab: visible
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("MC Code") + " " + text
                MorviFocusRing {}
            }
            T.AbstractButton {
                id: copyButton
                objectName: "copyCodeButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 32
                implicitHeight: 32
                focusPolicy: Qt.StrongFocus
                readonly property bool copied: root.copyFeedback.didCopy
                Accessible.role: Accessible.Button
                Accessible.name: copied ? qsTr("Copied MC Code") : qsTr("Copy MC Code")
                Accessible.onPressAction: copyButton.clicked()
                Keys.onReturnPressed: copyButton.clicked()
                Keys.onEnterPressed: copyButton.clicked()
                onClicked: root.copyFeedback.copy(root.comic.morCode)
                background: MorviButtonGround {
                    owner: copyButton
                    radius: 6
                }
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: copyButton.copied ? "checkmark" : "doc.on.doc"
                        size: 13
                        color: copyButton.copied ? MorviColors.success : MorviColors.label
                    }
                }
            }
        }
    }

    // 8. Uploader.
    Gap { visible: root.viewModel.hasCreator }
    KnightSection {
        objectName: "knightSection"
        width: root.width
        visible: root.viewModel.hasCreator
        // Qt 6.4's qmllint cannot look up the keys of a QVariantMap.
        displayName: visible ? root.viewModel.creatorData.displayName : "" // qmllint disable
        username: visible ? root.viewModel.creatorData.username : "" // qmllint disable
        // Qt 6.4's qmllint cannot look up the keys of a QVariantMap.
        avatarUrl: visible ? root.viewModel.creatorData.avatarUrl : "" // qmllint disable
        onTapped: root.navigate("knightComics", { "creator": root.viewModel.creatorData })
    }

    // 9. Sponsored.
    Gap { visible: root.viewModel.hasSponsoredAd }
    Column {
        objectName: "sponsoredSection"
        width: root.width
        visible: root.viewModel.hasSponsoredAd
        spacing: 12
        SectionTitle {
            x: 16
            width: parent.width - 32
            text: qsTr("Sponsored")
        }
        AdCard {
            x: 16
            ad: root.viewModel.sponsoredAdPresentation
        }
    }

    // 10. Episodes, always.
    Gap {}
    Column {
        objectName: "episodesSection"
        width: root.width
        spacing: 12
        SectionHeader {
            objectName: "episodesHeader"
            x: 16
            title: qsTr("Episodes")
            onClicked: root.navigate("episodeList", {
                "comicId": root.viewModel.hasComic ? root.comic.id : "",
                // The list pops itself first, then hands the choice back: the reader opens over this page.
                "onSelect": function(episodeId) { root.returnHere(); root.openEpisode(episodeId) }
            })
        }
        // The first page of episodes could not be loaded: the error with Retry, never a blank strip.
        PagedListFooter {
            objectName: "episodesSectionError"
            width: parent.width
            loading: root.viewModel.isRetryingEpisodes
            failed: root.viewModel.episodesError.length > 0 && !root.viewModel.isRetryingEpisodes
            message: root.viewModel.episodesError
            onRetry: root.viewModel.retryEpisodes()
        }
        ListView {
            id: episodeStrip
            objectName: "episodeStrip"
            width: parent.width
            visible: root.viewModel.episodesError.length === 0 || episodeStrip.count > 0
            // The card's own rows: the number and the title line, each as high as its script needs.
            height: 170 + 6 + numberMetrics.height + Math.max(32, titleMetrics.height) + 4
            FontMetrics {
                id: numberMetrics
                font: MorviTypography.styled(MorviTypography.Caption2, Font.Bold)
            }
            FontMetrics {
                id: titleMetrics
                font: MorviTypography.styled(MorviTypography.Caption1, Font.Medium)
            }
            orientation: ListView.Horizontal
            spacing: 12
            leftMargin: 16
            rightMargin: 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            model: root.viewModel.episodeModel
            SidewaysWheelArea { flickable: episodeStrip }
            delegate: EpisodeCard {
                required episodeId
                required title
                required order
                required pagesCount
                required thumbnailUrl
                required isRead
                required property int index
                objectName: "episodeCard_" + episodeId
                onClicked: root.openEpisode(episodeId) // qmllint disable unqualified
                // Brought into view when the keyboard tabs to it; not when the focus falls back on
                // it by itself (the footer's Retry hiding as its page loads would pull the strip
                // back to its first card).
                onActiveFocusChanged: if (activeFocus && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason)) episodeStrip.positionViewAtIndex(index, ListView.Contain) // qmllint disable unqualified
            }
            // Shown while another page exists: a spinner, coming into view asks for it; after a
            // failed page, why, with Retry. One width for both: the strip's end does not move when
            // a page fails, so no scroll step is taken for a new end coming into view.
            footer: PagedListFooter {
                objectName: "episodePageFooter"
                orientation: Qt.Horizontal
                height: 170
                loading: root.viewModel.hasMoreEpisodes // qmllint disable unqualified
                failed: root.viewModel.episodesPageError.length > 0 && !root.viewModel.isLoadingMoreEpisodes // qmllint disable unqualified
                message: root.viewModel.episodesPageError // qmllint disable unqualified
                onRetry: root.viewModel.startLoadMoreEpisodes() // qmllint disable unqualified
            }
            // The spinner coming into view asks for the next page, once per page; a failed page
            // only by its Retry.
            NextPageTrigger {
                view: episodeStrip
                orientation: Qt.Horizontal
                reach: 160
                count: episodeStrip.count
                hasMore: root.viewModel.hasMoreEpisodes
                isLoading: root.viewModel.isLoading || root.viewModel.isLoadingMoreEpisodes
                failed: root.viewModel.episodesPageError.length > 0
                onNextPageWanted: root.viewModel.startLoadMoreEpisodes()
            }
        }
    }

    // 11. Similar comics.
    Gap { visible: similar.visible }
    Column {
        id: similar
        objectName: "similarSection"
        width: root.width
        // Shown with its comics, or with why they could not be loaded.
        visible: root.viewModel.similarModel.count > 0 || root.viewModel.similarError.length > 0 || root.viewModel.isRetryingSimilar
        spacing: 12
        SectionHeader {
            objectName: "similarHeader"
            x: 16
            title: qsTr("Similar Comics")
            onClicked: root.navigate("comicFullList", {
                "title": qsTr("Similar Comics"),
                "comics": root.viewModel.similarComicList(),
                "hasMore": false,
                // The list pops itself first; the new comic page goes over this one.
                "onSelect": function(comicId) { root.returnHere(); root.navigate("comicDetail", { "comicId": comicId }) }
            })
        }
        PagedListFooter {
            objectName: "similarSectionError"
            width: parent.width
            loading: root.viewModel.isRetryingSimilar
            failed: root.viewModel.similarError.length > 0 && !root.viewModel.isRetryingSimilar
            message: root.viewModel.similarError
            onRetry: root.viewModel.retrySimilar()
        }
        ListView {
            id: similarStrip
            visible: similarStrip.count > 0
            objectName: "similarStrip"
            width: parent.width
            // As tall as a card is in the current fonts (Chinese lines are taller than Latin).
            height: cardProbe.implicitHeight
            ComicCard {
                id: cardProbe
                visible: false
                comic: ({ "title": "", "authors": [], "thumbnailUrl": "" })
            }
            orientation: ListView.Horizontal
            spacing: 12
            leftMargin: 16
            rightMargin: 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            model: root.viewModel.similarModel
            SidewaysWheelArea { flickable: similarStrip }
            delegate: ComicCard {
                required property string comicId
                required property string title
                required property var authors
                required property string thumbnailUrl
                comic: ({ "title": title, "authors": authors, "thumbnailUrl": thumbnailUrl })
                objectName: "similarCard_" + comicId
                tapAction: function() { root.navigate("comicDetail", { "comicId": comicId }) } // qmllint disable unqualified
            }
        }
    }

    // 12, 13. Authors and translation teams.
    NameStrip {
        objectName: "authorsSection"
        title: qsTr("Authors")
        names: root.comic.authors !== undefined ? root.comic.authors : []
        chipColor: MorviColors.accent
        filterType: "author"
    }
    NameStrip {
        objectName: "teamsSection"
        title: qsTr("Translation Teams")
        names: root.comic.translationTeams !== undefined ? root.comic.translationTeams : []
        chipColor: MorviColors.dark ? MorviColors.accent : MorviColors.primary
        filterType: "translationTeam"
    }

    // 14. Tags.
    Gap { visible: tags.visible }
    ComicDetailTagsSection {
        id: tags
        objectName: "tagsSection"
        width: root.width
        items: root.comic.tagItems !== undefined ? root.comic.tagItems : []
        onSelectTag: function(title) { root.navigate("filteredComics", { "filterType": "tag", "value": title }) }
    }

    // 15. Languages.
    Gap { visible: languages.visible }
    ComicDetailLanguagesSection {
        id: languages
        objectName: "languagesSection"
        width: root.width
        names: root.comic.languageNames !== undefined ? root.comic.languageNames : []
    }

    // 16. Latest comments, always.
    Gap {}
    Column {
        objectName: "commentsSection"
        width: root.width
        spacing: 12
        SectionHeader {
            objectName: "commentsHeader"
            x: 16
            title: qsTr("Comments")
            // Qt 6.4's qmllint knows no qint64 (qlonglong); the engine reads it as a number.
            countText: root.viewModel.commentsTotalCount > 0 ? qsTr("(%1)").arg(root.viewModel.commentsTotalCount) : "" // qmllint disable
            // The full list is its own screen (with the comment service), or an empty page.
            onClicked: root.navigate("commentList", {
                "comicId": root.viewModel.hasComic && root.viewModel.hasCommentService ? root.comic.id : ""
            })
        }
        // Compact comment cells: three lines, no replies and no reply button; their reactions
        // are shown only (liking happens on the comments screen, whose list decides each tap).
        Repeater {
            model: root.viewModel.commentModel
            CommentCell {
                width: root.width // qmllint disable unqualified
                isCompact: true
                reactionsInteractive: false
                onComicReferenceTapped: code => root.openComicReference(code) // qmllint disable unqualified
            }
        }
        PagedListFooter {
            objectName: "commentsSectionError"
            width: root.width
            loading: root.viewModel.isRetryingComments
            failed: root.viewModel.commentsError.length > 0 && !root.viewModel.isRetryingComments
            message: root.viewModel.commentsError
            onRetry: root.viewModel.retryComments()
        }
        // Said only when the service said so.
        Text {
            objectName: "noComments"
            x: 16
            width: root.width - 32
            visible: root.viewModel.commentModel.count === 0 && root.viewModel.commentsError.length === 0 && !root.viewModel.isRetryingComments
            text: qsTr("No comments yet")
            textFormat: Text.PlainText
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }
    }

    component NameStrip: Column {
        id: strip
        property string title: ""
        property var names: []
        property color chipColor: MorviColors.accent
        property string filterType: ""
        width: root.width // qmllint disable unqualified
        visible: strip.names !== undefined && strip.names.length > 0
        spacing: 12
        topPadding: 24
        SectionTitle {
            x: 16
            width: parent.width - 32
            text: strip.title
        }
        ListView {
            id: nameList
            objectName: "nameStripList"
            width: parent.width
            // A chip is its text plus 16; Chinese needs a taller line than Latin.
            height: Math.max(36, Math.ceil(chipMetrics.height) + 16)
            FontMetrics {
                id: chipMetrics
                font: MorviTypography.subheadline
            }
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: 16
            rightMargin: 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            model: strip.names
            SidewaysWheelArea { flickable: nameList }
            delegate: NameChip {
                required property var modelData
                objectName: strip.objectName + "Chip" // qmllint disable unqualified
                name: modelData
                chipColor: strip.chipColor // qmllint disable unqualified
                onClicked: root.navigate("filteredComics", { "filterType": strip.filterType, "value": modelData }) // qmllint disable unqualified
            }
        }
    }
}
