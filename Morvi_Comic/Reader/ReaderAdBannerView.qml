import QtQuick
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One reader ad as a 320 × 250 card with the "AD" badge under its trailing corner, centred in the
// space it is given: a muted looping video for an MP4, else the picture cropped to fill. Its link
// button under the leading corner opens the ad's tracking link (web addresses only); a tap on the
// card itself is the reader's (showing or hiding the bars, turning a page), as a tap on a page is,
// so a reader reaching for the bars over an ad does not leave the app. The badge sits off the
// media, as on the list rows: an ad's picture carries its own lettering, and a video's poster the
// ad's title, and a badge in the corner hid some of either.
Item {
    id: root

    property adPresentation ad
    // False: the card and its badge without the picture or video, for a row far from view (a
    // video player is costly to make and keeps decoding).
    property bool mediaActive: true
    // Whether the ad is on screen: only then does its link take the keyboard's focus, and one
    // that leaves the screen with the focus gives it back (`linkLeftView`), so no key opens an ad
    // nobody sees.
    property bool inView: true

    signal linkLeftView()

    onInViewChanged: if (!root.inView && link.activeFocus) root.linkLeftView()

    function open() {
        if (root.ad.opensLink)
            UrlOpener.open(root.ad.trackingLink)
    }

    implicitWidth: 320
    implicitHeight: 12 + card.height + 6 + Math.max(badge.height, link.height) + 12

    Item {
        id: card
        objectName: "readerAdCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(12, Math.round((root.height - card.height - 6 - Math.max(badge.height, link.height)) / 2))
        width: 320
        height: 250

        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Advertisement")
        Accessible.description: root.ad.title

        Loader {
            objectName: "readerAdMedia"
            anchors.fill: parent
            active: root.mediaActive
            sourceComponent: root.ad.isVideo ? videoMedia : pictureMedia
        }
    }

    // Reached by Tab like any button while on screen; taking the focus moves nothing (the reader
    // stays where it is).
    ReaderLinkButton {
        id: link
        objectName: "readerAdLink"
        focusPolicy: root.inView ? Qt.TabFocus : Qt.NoFocus
        anchors.top: card.bottom
        anchors.topMargin: 6
        anchors.left: card.left
        visible: root.ad.opensLink
        text: qsTr("Visit Advertiser")
        description: root.ad.title
        onClicked: root.open()
    }

    AdCoverBadge {
        id: badge
        objectName: "readerAdBadge"
        darkGround: true
        anchors.verticalCenter: link.verticalCenter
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
