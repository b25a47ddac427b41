import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// Offers an optional update: "Update" opens its download address, "Later" puts it off until the
// next launch. The sheet can also be swiped away. At most 480 wide, centred.
Drawer {
    id: sheet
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

    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: parent ? Math.min(parent.height * 0.94, Math.max(parent.height * 0.5, body.implicitHeight + 64)) : 0
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: MorviColors.background
        radius: 12
    }

    contentItem: Flickable {
        objectName: "optionalUpdateContent"
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            y: 32
            width: Math.min(480, parent.width - 64)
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
            UpdateButtons {
                width: parent.width
                canUpdate: sheet.canUpdate
                showsLater: true
                onUpdate: sheet.update()
                onLater: sheet.later()
            }
        }
    }
}
