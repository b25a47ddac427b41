import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// Stands in for the whole interface when an update is forced. There is no way past it: the only
// action is "Update", enabled when the update has a download address, and it always stays in view.
Item {
    id: root
    property string versionText: ""
    property bool hasReleaseNotes: false
    property string releaseNotesTitle: ""
    property string releaseNotesContent: ""
    property bool canUpdate: false
    signal update()

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    // On a phone-sized window the button sits at the foot, under the thumb. On a window wider
    // than the column the screen is a desk's, and a button at the foot of a tall window sits a
    // hand's width below the text it answers: there the header, the notes and the button stay
    // together, centred in the height, and only notes too long for the window scroll.
    readonly property bool holdsTogether: root.width > column.columnWidth
    readonly property real contentHeight: header.implicitHeight + 32

    Item {
        id: column
        readonly property real columnWidth: 480
        width: Math.min(columnWidth, root.width)
        height: root.holdsTogether
            ? Math.min(root.height, root.contentHeight + 16 + buttons.height + 16)
            : root.height
        y: Math.floor((root.height - height) / 2)
        anchors.horizontalCenter: parent.horizontalCenter

        // The header and the notes, centred above the button while they fit; long notes scroll
        // there instead of pushing the header out of the window or running under the button.
        Flickable {
            id: scroller
            objectName: "requiredUpdateContent"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: buttons.top
            anchors.bottomMargin: 16
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, root.contentHeight)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                objectName: "requiredUpdateScrollBar"
                // Shown while the text scrolls, not while it rests.
                policy: ScrollBar.AsNeeded
            }

            Column {
                id: header
                x: 32
                width: scroller.width - 64
                y: Math.max(16, (scroller.height - implicitHeight) / 2)
                spacing: 16

                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "arrow.down.app.fill"
                    size: 56
                    color: MorviColors.accent
                }
                Text {
                    objectName: "requiredUpdateTitle"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Update Required")
                    textFormat: Text.PlainText
                    font: MorviTypography.styled(MorviTypography.Title1, Font.Bold)
                    color: MorviColors.label
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("This version of Morvi Comic is no longer supported. Please update to keep reading.")
                    textFormat: Text.PlainText
                    font: MorviTypography.body
                    color: MorviColors.secondaryLabel
                }
                UpdateVersionLine {
                    objectName: "versionLine"
                    width: parent.width
                    versionText: root.versionText
                }
                Item {
                    width: 1
                    height: 8
                    visible: root.hasReleaseNotes
                }
                UpdateReleaseNotes {
                    objectName: "releaseNotes"
                    width: parent.width
                    visible: root.hasReleaseNotes
                    title: root.releaseNotesTitle
                    content: root.releaseNotesContent
                }
            }
        }

        UpdateButtons {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 32
            anchors.rightMargin: 32
            anchors.bottomMargin: 16
            canUpdate: root.canUpdate
            onUpdate: root.update()
        }
    }
}
