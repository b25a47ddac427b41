import QtQuick
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One sponsored ad among the rows of a vertical comic list: the media (a still picture, or a
// looping muted video for an MP4), then the title and a small "AD" badge with "Sponsored". The
// row fills its width and the whole of it opens the ad's tracking link; it is not scaled when
// pressed.
Item {
    id: root

    property adPresentation ad

    implicitWidth: 320
    implicitHeight: 113

    Accessible.role: Accessible.Link
    Accessible.name: root.ad.title
    Accessible.onPressAction: UrlOpener.open(root.ad.trackingLink)
    // Tab reaches it; Enter, Return or Space open it as a tap does.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            UrlOpener.open(root.ad.trackingLink)
        }
    }

    Row {
        id: content
        objectName: "adRowContent"
        anchors.fill: parent
        spacing: 12

        Item {
            objectName: "adRowMedia"
            anchors.verticalCenter: parent.verticalCenter
            width: 80
            height: 113

            Loader {
                anchors.fill: parent
                sourceComponent: root.ad.isVideo ? videoCover : imageCover
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, root.width - 80 - content.spacing)
            spacing: 4

            Text {
                objectName: "adRowTitle"
                width: parent.width
                text: root.ad.title
                textFormat: Text.PlainText
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                color: MorviColors.label
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            // The badge beside "Sponsored", off the picture: an ad's picture often carries its
            // own lettering, and a badge over it would hide some.
            Row {
                width: parent.width
                spacing: 6
                AdCoverBadge {
                    id: badge
                    objectName: "adBadge"
                    compact: true
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "adRowSponsored"
                    width: parent.width - badge.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Sponsored")
                    textFormat: Text.PlainText
                    font: MorviTypography.caption2
                    color: MorviColors.secondaryLabel
                    elide: Text.ElideRight
                }
            }
        }
    }

    // The whole rectangle is the hit area, so the empty space after the texts opens the link too.
    TapHandler {
        id: rowTap
        onTapped: UrlOpener.open(root.ad.trackingLink)
    }
    // The row opens the advertiser's site: the pointer over it washes it and shows the hand.
    MorviHoverTint {
        objectName: "adRowHover"
        radius: 10
        link: true
        pressed: rowTap.pressed
    }

    Component {
        id: imageCover
        AdCoverImage { url: root.ad.pictureUrl } // qmllint disable unqualified
    }
    Component {
        id: videoCover
        AdCoverVideo { url: root.ad.videoUrl; title: root.ad.title } // qmllint disable unqualified
    }

    // Keyboard focus shows as a ring around the card.
    MorviFocusRing {
        anchors.margins: -3
        radius: 10
    }
}
