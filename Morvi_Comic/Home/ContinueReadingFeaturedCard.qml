import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One continue-reading card of the home feed: the whole cover framed on a band of its colours,
// beside it the comic's title, the episode to continue, the page reached and a progress bar, and a
// "More" menu (Comic Detail, Delete History).
// The card only reports: the home screen decides what a tap and the menu entries do.
Item {
    id: root

    // A row of the continue-reading model: title, thumbnailUrl, episodeOrder, pageNumber,
    // totalPages, fraction.
    property string title: ""
    property string thumbnailUrl: ""
    property real episodeOrder: 0
    property real pageNumber: 1
    property real totalPages: 0
    property real fraction: 0
    readonly property real cardWidth: 300
    readonly property real cardHeight: 188
    readonly property real cornerRadius: 24
    readonly property string continueText: Localized.revision, Localized.format(QT_TR_NOOP("Continue EP. %1"), [root.episodeOrder])
    readonly property string pageText: Localized.revision, Localized.format(QT_TR_NOOP("Page %1 of %2"), [root.pageNumber, root.totalPages])

    signal tapped()
    signal openComicDetail()
    signal deleteHistory()

    width: cardWidth
    height: cardHeight

    T.AbstractButton {
        id: card
        objectName: "continueReadingCardButton"
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        // Qt 6.4's qmllint types an array literal as QVariantList, without JavaScript's Array methods.
        Accessible.name: [root.title, root.continueText, root.pageText].join(", ") // qmllint disable
        Accessible.onPressAction: root.tapped()
        Keys.onReturnPressed: root.tapped()
        Keys.onEnterPressed: root.tapped()
        onClicked: root.tapped()

        // Built beside and handed over: an id inside the deferred contentItem would make it immediate
        // anyway.
        contentItem: cardContent
        Item {
            id: cardContent
            // Each layer rounds its own corners: a clipping layer would cost the card an offscreen
            // texture.
            Rectangle {
                anchors.fill: parent
                radius: root.cornerRadius
                color: MorviColors.secondaryBackground
            }
            // The cover's colours, blurred by decoding it a few pixels across and letting the
            // scaling smooth them: the card takes the comic's colour without a cut fragment of its
            // lettering.
            MorviImage {
                objectName: "cardBackdrop"
                anchors.fill: parent
                source: root.thumbnailUrl
                // Qt 6.4's qmllint types Qt.size() as QSizeF and does not know the engine converts it
                // to this QSize property.
                sourceSize: Qt.size(6, 6) // qmllint disable
                fillMode: MorviImageItem.PreserveAspectCrop
                radius: root.cornerRadius
                Accessible.ignored: true
            }
            // One even band over the whole card, dark enough that the faintest text stays readable
            // on a white cover as on a black one.
            Rectangle {
                objectName: "cardScrim"
                anchors.fill: parent
                radius: root.cornerRadius
                color: "black"
                opacity: MorviColors.scrimOpacity(pageText.color, Qt.rgba(0, 0, 0, 1))
            }
            // The whole cover, framed at its own shape.
            ComicCoverImage {
                id: cover
                objectName: "cardCover"
                x: 16
                y: 16
                height: parent.height - 32
                width: Math.round(height * 2 / 3)
                url: root.thumbnailUrl
                radius: 12
            }

            Column {
                id: texts
                x: cover.x + cover.width + 16
                width: parent.width - x - 18
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                spacing: 8
                Text {
                    objectName: "cardTitle"
                    width: parent.width
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    font: MorviTypography.styled(MorviTypography.Title3, Font.DemiBold)
                    color: "white"
                }
                Text {
                    objectName: "continueText"
                    width: texts.width
                    text: root.continueText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                    color: Qt.rgba(1, 1, 1, 0.86)
                }
                Row {
                    spacing: 6
                    SymbolIcon {
                        id: pageSymbol
                        name: "book.pages.fill"
                        size: 12
                        color: Qt.rgba(1, 1, 1, 0.72)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: pageText
                        objectName: "pageText"
                        width: Math.min(implicitWidth, texts.width - pageSymbol.width - 6)
                        text: root.pageText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: MorviTypography.styled(MorviTypography.Caption1, Font.DemiBold)
                        color: Qt.rgba(1, 1, 1, 0.84)
                    }
                }
                Item {
                    id: bar
                    objectName: "progressBar"
                    width: texts.width
                    height: 4
                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.22)
                    }
                    Rectangle {
                        objectName: "progressFill"
                        height: parent.height
                        width: Math.max(6, bar.width * root.fraction)
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.96)
                    }
                }
            }
        }

        background: Rectangle {
            radius: root.cornerRadius
            color: "transparent"
            border.width: card.visualFocus ? 2 : 0.8
            border.color: card.visualFocus ? MorviColors.accent : Qt.rgba(1, 1, 1, 0.12)
            z: 1
            MorviHoverTint {
                objectName: "cardHover"
                radius: root.cornerRadius
                pressed: card.down
            }
        }
    }

    T.AbstractButton {
        id: more
        objectName: "continueReadingMoreButton"
        // In the top corner, clear of the texts, which keep the whole width beside the cover.
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 14
        anchors.topMargin: 14
        width: 40
        height: 40
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.ButtonMenu
        // One such button on every card: its name says which comic it acts on.
        Accessible.name: qsTr("More for %1").arg(root.title)
        Accessible.onPressAction: more.clicked()
        Keys.onReturnPressed: more.clicked()
        Keys.onSpacePressed: more.clicked()
        onClicked: root.openMenu()
        contentItem: SymbolIcon {
            name: "ellipsis"
            size: 16
            color: "white"
        }
        background: Rectangle {
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.28)
            border.width: more.visualFocus ? 2 : 0.8
            border.color: more.visualFocus ? MorviColors.accent : Qt.rgba(1, 1, 1, 0.14)
        }
    }

    function openMenu() {
        menuLoader.wanted = true
        const menu = menuLoader.item as MorviMenu
        // Under the card: the card's title stays in view above the menu.
        menu.openBelow(more, root)
    }

    // Made the first time it opens: a menu for every card would hold up the feed's first frame
    // with content, and most cards are never asked for theirs.
    MorviFirstUseLoader {
        id: menuLoader
        sourceComponent: MorviMenu {
            objectName: "continueReadingMenu"
            MorviMenuItem {
                objectName: "comicDetailItem"
                text: qsTr("Comic Detail")
                onTriggered: root.openComicDetail() // qmllint disable unqualified
            }
            MorviMenuItem {
                objectName: "deleteHistoryItem"
                text: qsTr("Delete History")
                destructive: true
                onTriggered: root.deleteHistory() // qmllint disable unqualified
            }
        }
    }
}
