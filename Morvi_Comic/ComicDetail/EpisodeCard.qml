import QtQuick
import QtQuick.Templates as T
import MorviUI

// One episode in the comic page's strip: the cover 120 by 170 with a green check once read, the
// number and page count, and the title on one line in a row that always keeps its height.
T.AbstractButton {
    id: root
    property string episodeId: ""
    property string title: ""
    property var order: 0
    property var pagesCount: 0
    property string thumbnailUrl: ""
    property bool isRead: false

    implicitWidth: 120
    implicitHeight: column.implicitHeight
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Episode %1: %2").arg(root.order).arg(root.title) + (root.isRead ? ", " + qsTr("Read") : "")
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: column
    Column {
        id: column
        width: 120
        spacing: 6
        opacity: root.down ? 0.7 : 1

        Item {
            width: 120
            height: 170
            ComicCoverImage {
                anchors.fill: parent
                url: root.thumbnailUrl
            }
            SymbolIcon {
                objectName: "readMark"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                visible: root.isRead
                name: "checkmark.circle.fill"
                size: 14
                color: MorviColors.success
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.width: root.visualFocus ? 2 : 0
                border.color: MorviColors.accent
            }
        }
        Text {
            objectName: "episodeNumber"
            width: 120
            text: qsTr("#%1  %2").arg(root.order).arg(qsTr("%n page(s)", "", Number(root.pagesCount)))
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: MorviTypography.styled(MorviTypography.Caption2, Font.Bold)
            color: MorviColors.secondaryLabel
        }
        // Keeps the row's usual height so every card in the strip lines up; taller when the
        // script (Chinese) needs it.
        Item {
            width: 120
            height: Math.max(32, episodeTitle.implicitHeight)
            Text {
                id: episodeTitle
                objectName: "episodeTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: MorviTypography.styled(MorviTypography.Caption1, Font.Medium)
                color: root.isRead ? MorviColors.secondaryLabel : MorviColors.label
            }
        }
    }
    background: Item {
        MorviHoverTint {
            objectName: "episodeHover"
            radius: 12
        }
    }
}
