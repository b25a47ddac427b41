import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI

// One history entry: cover, title, "Continue EP. n", "Page p of t" and a progress bar; a tap
// continues reading; the "More" menu opens the comic page or deletes the comic's history.
Item {
    id: row
    required property int index
    required property string comicId
    required property string title
    required property string thumbnailUrl
    required property var episodeOrder
    required property var pageNumber
    required property var totalPages
    required property real fraction
    signal tapped()
    signal openComicDetail()
    signal deleteHistory()

    implicitHeight: 113 + 16

    AbstractButton {
        id: body
        objectName: "historyRow_" + row.index
        anchors.left: parent.left
        anchors.right: more.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: row.title + ", " + continueText.text + ", " + pageText.text
        Accessible.onPressAction: body.clicked()
        Keys.onReturnPressed: clicked()
        Keys.onSpacePressed: clicked()
        onClicked: row.tapped()
        background: Rectangle {
            radius: 8
            color: body.pressed ? MorviColors.systemGray6 : "transparent"
            MorviHoverTint {
                objectName: "rowHover"
                radius: parent.radius
            }
            border.width: body.activeFocus ? 2 : 0
            border.color: MorviColors.accent
        }
        // Built beside and handed over: an id inside the deferred contentItem would make it immediate
        // anyway.
        contentItem: bodyContent
        RowLayout {
            id: bodyContent
            spacing: 12
            ComicCoverImage {
                Layout.preferredWidth: 80
                Layout.preferredHeight: 113
                url: row.thumbnailUrl
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 6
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
                    id: continueText
                    Layout.fillWidth: true
                    text: qsTr("Continue EP. %1").arg(Number(row.episodeOrder).toLocaleString(Qt.locale(), "f", 0))
                    font: MorviTypography.styled(MorviTypography.Caption1, Font.DemiBold)
                    color: MorviColors.secondaryLabel
                    elide: Text.ElideRight
                }
                Text {
                    id: pageText
                    Layout.fillWidth: true
                    text: qsTr("Page %1 of %2").arg(Number(row.pageNumber).toLocaleString(Qt.locale(), "f", 0))
                                              .arg(Number(row.totalPages).toLocaleString(Qt.locale(), "f", 0))
                    font: MorviTypography.caption2
                    color: MorviColors.secondaryLabel
                    elide: Text.ElideRight
                }
                ProgressBar {
                    objectName: "historyProgress"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: row.fraction
                    Accessible.name: pageText.text
                    background: Rectangle { implicitHeight: 4; radius: 2; color: MorviColors.systemGray5 }
                    contentItem: Item {
                        implicitHeight: 4
                        Rectangle {
                            width: parent.width * row.fraction
                            height: parent.height
                            radius: 2
                            color: MorviColors.primary
                        }
                    }
                }
            }
        }
    }

    AbstractButton {
        id: more
        objectName: "historyMore_" + row.index
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 36
        implicitHeight: 36
        activeFocusOnTab: true
        Accessible.role: Accessible.ButtonMenu
        // One such button on every row: its name says which comic it acts on.
        Accessible.name: qsTr("More for %1").arg(row.title)
        Accessible.onPressAction: more.clicked()
        Keys.onReturnPressed: clicked()
        Keys.onSpacePressed: clicked()
        onClicked: menu.openBelow(more)
        background: Rectangle {
            radius: 18
            color: MorviColors.secondaryBackground
            border.width: more.activeFocus ? 2 : 0
            border.color: MorviColors.accent
            MorviHoverTint {
                radius: parent.radius
                pressed: more.down
            }
        }
        contentItem: SymbolIcon {
            name: "ellipsis"
            size: 15
            color: MorviColors.secondaryLabel
        }
    }

    MorviMenu {
        id: menu
        MorviMenuItem {
            text: qsTr("Comic Detail")
            onTriggered: row.openComicDetail()
        }
        MorviMenuItem {
            text: qsTr("Delete History")
            destructive: true
            onTriggered: row.deleteHistory()
        }
    }
}
