import QtQuick
import MorviUI

// A fixed-width card for one comic in rails and grids: cover, optional rank badge, a title that
// always takes two lines' height, and one line of authors. It reacts to taps (and shrinks while
// pressed) only when given a tapAction.
Item {
    id: root

    // Anything with title, authors (a list of texts) and thumbnailUrl, such as a comic row.
    property var comic: null
    // Position in a ranking; undefined or null shows no badge.
    property var rank: undefined
    // Called on each tap; without it the card is not a button.
    property var tapAction: null

    readonly property bool tappable: typeof tapAction === "function"

    function activate() {
        // QML in Qt 6.4 has no function-typed property, so qmllint cannot know tapAction holds the
        // caller's function (or null for a card that is not a button).
        if (root.tappable)
            root.tapAction() // qmllint disable
    }
    readonly property bool hasRank: rank !== undefined && rank !== null
    readonly property string titleText: comic && comic.title ? String(comic.title) : ""
    readonly property string authorsText: comic && comic.authors ? Array.from(comic.authors).join(", ") : ""
    readonly property var _pressSpring: MorviAnimations.makeSpring(0.3, 0.7)

    width: 120
    implicitWidth: 120
    implicitHeight: column.implicitHeight

    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    // One pass over the pattern: a title containing "%2" stays as it is. Without authors, the title
    // alone (not "Title by ").
    // A ranked card says its place first, as its badge shows it over the cover.
    Accessible.name: (root.hasRank ? qsTr("#%1").arg(String(root.rank)) + ", " : "")
        + (root.authorsText.length === 0 ? root.titleText
           : qsTr("%1 by %2").replace(/%[12]/g, match => match === "%1" ? root.titleText : root.authorsText))
    Accessible.onPressAction: root.activate()
    // A tappable card is a button for the keyboard too: Tab reaches it, Enter, Return or Space press it.
    activeFocusOnTab: tappable
    Keys.onPressed: event => {
        if (root.tappable && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            root.activate()
        }
    }

    Column {
        id: column
        objectName: "cardContent"
        width: root.width
        spacing: MorviLayout.comicCardSpacing
        transformOrigin: Item.Center
        scale: root.tappable && tap.pressed ? 0.97 : 1.0
        Behavior on scale {
            NumberAnimation {
                duration: root._pressSpring.duration
                easing: root._pressSpring.easing
            }
        }

        Item {
            width: 120
            height: MorviLayout.comicCardCoverHeight
            ComicCoverImage {
                id: cover
                objectName: "cardCover"
                anchors.fill: parent
                url: root.comic && root.comic.thumbnailUrl ? String(root.comic.thumbnailUrl) : ""
            }
            // The pointer over the card washes its cover.
            MorviHoverTint {
                objectName: "cardHover"
                radius: cover.radius
                active: root.tappable
                pressed: tap.pressed
            }
            Rectangle {
                objectName: "rankBadge"
                visible: root.hasRank
                x: 6
                y: 6
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 8
                radius: 6
                color: MorviColors.primaryFill
                Text {
                    id: badgeText
                    objectName: "rankBadgeText"
                    anchors.centerIn: parent
                    text: root.hasRank ? qsTr("#%1").arg(String(root.rank)) : ""
                    textFormat: Text.PlainText
                    font: MorviTypography.styled(MorviTypography.Caption1, Font.Bold)
                    color: "white"
                }
            }
        }

        Text {
            id: titleLabel
            objectName: "cardTitle"
            width: 120
            // Two lines in the tallest of the scripts a title may come in: the CJK fallback font needs
            // more height than the Latin one, and a fixed box cut Chinese titles to one line.
            height: MorviLayout.comicCardTitleHeight
            text: root.titleText
            textFormat: Text.PlainText
            font: MorviTypography.styled(MorviTypography.Caption1, Font.Medium)
            color: MorviColors.label
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
        }

        Text {
            objectName: "cardAuthors"
            width: 120
            text: root.authorsText
            textFormat: Text.PlainText
            font: MorviTypography.caption2
            color: MorviColors.secondaryLabel
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    TapHandler {
        id: tap
        enabled: root.tappable
        onTapped: root.activate()
    }

    // Keyboard focus shows as a ring around the card.
    MorviFocusRing {
        anchors.margins: -3
        radius: 14
    }
}
