import QtQuick
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One reader ad as a 320 × 250 card with the "AD" badge under its trailing corner, centred in the
// space it is given: a muted looping video for an MP4, else the picture cropped to fill. A tap
// opens the ad's tracking link (web addresses only). The badge sits off the media, as on the list
// rows: an ad's picture carries its own lettering, and a video's poster the ad's title, and a badge
// in the corner hid some of either.
Item {
    id: root

    property adPresentation ad
    // False: the card and its badge without the picture or video, for a row far from view (a
    // video player is costly to make and keeps decoding).
    property bool mediaActive: true

    function open() {
        if (root.ad.opensLink)
            UrlOpener.open(root.ad.trackingLink)
    }

    implicitWidth: 320
    implicitHeight: 12 + card.height + 6 + badge.height + 12

    Item {
        id: card
        objectName: "readerAdCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.round((root.height - card.height - 6 - badge.height) / 2)
        width: 320
        height: 250

        Accessible.role: Accessible.Link
        Accessible.name: qsTr("Advertisement")
        Accessible.description: root.ad.title
        Accessible.focusable: true
        Accessible.onPressAction: root.open()
        activeFocusOnTab: true
        Keys.onReturnPressed: root.open()
        Keys.onEnterPressed: root.open()
        Keys.onSpacePressed: root.open()

        Loader {
            objectName: "readerAdMedia"
            anchors.fill: parent
            active: root.mediaActive
            sourceComponent: root.ad.isVideo ? videoMedia : pictureMedia
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: card.activeFocus ? 2 : 0
            border.color: MorviColors.accent
        }
        TapHandler {
            onTapped: root.open()
        }
    }

    AdCoverBadge {
        id: badge
        objectName: "readerAdBadge"
        darkGround: true
        anchors.top: card.bottom
        anchors.topMargin: 6
        anchors.right: card.right
    }

    Component {
        id: pictureMedia
        AdCoverImage { url: root.ad.pictureUrl } // qmllint disable unqualified
    }
    Component {
        id: videoMedia
        AdCoverVideo { url: root.ad.videoUrl; title: root.ad.title } // qmllint disable unqualified
    }
}
