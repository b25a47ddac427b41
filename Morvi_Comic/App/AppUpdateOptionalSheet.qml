import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// Offers an optional update: "Update" opens its download address, "Later" puts it off until the
// next launch. The sheet can also be swiped away. At most 480 wide, centred. Long release notes
// scroll between the header and the buttons, which always stay in view.
MorviSheet {
    id: sheet
    accessibleName: qsTr("Update Available")
    property string versionText: ""
    property bool hasReleaseNotes: false
    property string releaseNotesTitle: ""
    property string releaseNotesContent: ""
    property bool canUpdate: false
    signal update()
    signal later()

    // Closes without the slide, so nothing of the sheet stays behind in the window's overlay.
    function dismissNow() {
        exit = null
        close()
    }

    readonly property real bodyWidth: Math.min(480, width - 64)
    // Everything at once when it fits; else as much as the window allows, the notes scrolling.
    // The sheet's own padding counts too: without it the notes came a point short of their room,
    // clipped at the foot with a scroll bar for that one point.
    height: parent ? Math.min(parent.height * 0.94, Math.max(parent.height * 0.5,
                                                             body.implicitHeight + buttons.implicitHeight + 32 + 20 + 32
                                                             + sheet.topPadding + sheet.bottomPadding)) : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
    // builds it as it completes either way; an item handed over would land in the popup's content.
    contentItem: Item { // qmllint disable deferred-property-id
        Flickable {
            id: scroller
            objectName: "optionalUpdateContent"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: buttons.top
            anchors.bottomMargin: 20
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            // Shown while the notes scroll, not while they rest.
            ScrollBar.vertical: ScrollBar {
                objectName: "optionalUpdateScrollBar"
                policy: ScrollBar.AsNeeded
            }

            Column {
                id: body
                y: 32
                width: sheet.bodyWidth
                x: (parent.width - width) / 2
                spacing: 20

                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "arrow.down.app"
                    size: 44
                    color: MorviColors.accent
                }
                Text {
                    objectName: "optionalUpdateTitle"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Update Available")
                    textFormat: Text.PlainText
                    font: MorviTypography.styled(MorviTypography.Title2, Font.Bold)
                    color: MorviColors.label
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("A new version of Morvi Comic is available. Update to get the latest features and fixes.")
                    textFormat: Text.PlainText
                    font: MorviTypography.body
                    color: MorviColors.secondaryLabel
                }
                UpdateVersionLine {
                    objectName: "versionLine"
                    width: parent.width
                    versionText: sheet.versionText
                }
                UpdateReleaseNotes {
                    objectName: "releaseNotes"
                    width: parent.width
                    visible: sheet.hasReleaseNotes
                    title: sheet.releaseNotesTitle
                    content: sheet.releaseNotesContent
                }
            }
        }

        UpdateButtons {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32
            anchors.horizontalCenter: parent.horizontalCenter
            width: sheet.bodyWidth
            canUpdate: sheet.canUpdate
            showsLater: true
            onUpdate: sheet.update()
            onLater: sheet.later()
        }
    }
}
