import QtQuick
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// One sponsored ad in a horizontal rail, the width and cover size of a comic card: the media
// (a still picture, or a looping muted video for an MP4), the title in a two-line block and an
// "AD" badge under it. A tap opens the ad's tracking link; the card shrinks a little while pressed.
Item {
    id: root

    property adPresentation ad

    readonly property morviAnimation _pressSpring: MorviAnimations.makeSpring(0.3, 0.7)

    width: 120
    implicitWidth: 120
    implicitHeight: column.implicitHeight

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

    Column {
        id: column
        objectName: "adCardContent"
        width: root.width
        spacing: 8
        transformOrigin: Item.Center
        scale: tap.pressed ? 0.97 : 1.0
        Behavior on scale {
            NumberAnimation {
                duration: root._pressSpring.duration
                easing: root._pressSpring.easing
            }
        }

        Item {
            objectName: "adCardMedia"
            width: 120
            height: 170

            Loader {
                anchors.fill: parent
                sourceComponent: root.ad.isVideo ? videoCover : imageCover
            }
            // The pointer over the card washes its picture; the card opens the advertiser's site.
            MorviHoverTint {
                objectName: "adCardHover"
                radius: 12
                link: true
                pressed: tap.pressed
            }
        }

        // Two lines in the tallest of the scripts a title may come in: the CJK fallback font needs
        // more height than the Latin one, and a fixed box cut Chinese titles to one line.
        Text {
            id: titleLines
            visible: false
            width: 120
            text: "Ág国한\nÁg国한"
            textFormat: Text.PlainText
            font: titleLabel.font
        }

        Text {
            id: titleLabel
            objectName: "adCardTitle"
            width: 120
            height: titleLines.implicitHeight
            text: root.ad.title
            textFormat: Text.PlainText
            font: MorviTypography.styled(MorviTypography.Caption1, Font.Medium)
            color: MorviColors.label
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
        }

        // Under the title, off the picture: an ad's picture often carries its own lettering,
        // and a badge over it would hide some.
        AdCoverBadge {
            objectName: "adBadge"
        }
    }

    TapHandler {
        id: tap
        onTapped: UrlOpener.open(root.ad.trackingLink)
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
        radius: 14
    }
}
