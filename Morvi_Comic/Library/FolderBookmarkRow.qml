import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI

// One bookmarked comic: cover, title, authors and tag chips. A tap opens the comic; the menu
// ("More", a right click or a long press) moves the bookmark or removes it.
AbstractButton {
    id: row
    property int index: 0
    property string title: ""
    property string authors: ""
    property var tags: []
    property string thumbnailUrl: ""
    signal moveRequested()
    signal removeRequested()

    objectName: "bookmarkRow_" + index
    implicitHeight: 113 + 16
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.onPressAction: row.clicked()
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onMenuPressed: menu.openBelow(row)
    onPressAndHold: menu.popup()

    background: Rectangle {
        color: row.pressed ? MorviColors.systemGray6 : "transparent"
        MorviHoverTint {
            objectName: "rowHover"
            radius: parent.radius
        }
        border.width: row.activeFocus ? 2 : 0
        border.color: MorviColors.accent
        radius: 6
    }

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: rowContent
    RowLayout {
        id: rowContent
        spacing: 12
        ComicCoverImage {
            Layout.leftMargin: 16
            Layout.preferredWidth: 80
            Layout.preferredHeight: 113
            url: row.thumbnailUrl
        }
        ColumnLayout {
            objectName: "bookmarkTexts"
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                color: MorviColors.label
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: row.authors
                textFormat: Text.PlainText
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
                elide: Text.ElideRight
            }
            // One line of chips beside the cover: those that do not fit wrap out of sight, whole,
            // rather than growing the texts past the row and over the next one.
            Flow {
                objectName: "bookmarkTags"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.ceil(chipMetrics.height) + 4
                clip: true
                spacing: 4
                visible: row.tags.length > 0
                FontMetrics {
                    id: chipMetrics
                    font: MorviTypography.caption2
                }
                Repeater {
                    model: row.tags
                    Rectangle {
                        required property string modelData
                        width: chip.implicitWidth + 12
                        height: chip.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(MorviColors.accent.r, MorviColors.accent.g, MorviColors.accent.b, 0.1)
                        Text {
                            id: chip
                            anchors.centerIn: parent
                            text: parent.modelData
                            textFormat: Text.PlainText
                            font: MorviTypography.caption2
                            color: MorviColors.accent
                        }
                    }
                }
            }
        }
        AbstractButton {
            id: moreButton
            objectName: "bookmarkMore_" + row.index
            Layout.rightMargin: 16
            implicitWidth: 36
            implicitHeight: 36
            activeFocusOnTab: true
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: qsTr("Bookmark options")
            Accessible.onPressAction: moreButton.clicked()
            Keys.onReturnPressed: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: menu.openBelow(moreButton)
            background: Rectangle {
                radius: 18
                color: MorviColors.secondaryBackground
                border.width: moreButton.visualFocus ? 2 : 0
                border.color: MorviColors.accent
                MorviHoverTint {
                    radius: parent.radius
                    pressed: moreButton.down
                }
            }
            contentItem: SymbolIcon {
                name: "ellipsis"
                size: 15
                color: MorviColors.secondaryLabel
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    MorviMenu {
        id: menu
        MorviMenuItem {
            objectName: "moveToFolder"
            text: qsTr("Move to Folder")
            onTriggered: row.moveRequested()
        }
        MorviMenuItem {
            objectName: "removeBookmark"
            text: qsTr("Remove Bookmark")
            destructive: true
            onTriggered: row.removeRequested()
        }
    }
}
