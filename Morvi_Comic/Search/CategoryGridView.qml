import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Search

// The browse mode: square tiles of the first page of categories, three columns in a compact
// window, two in a wide one. Nothing at all while there are none.
Flickable {
    id: root
    required property CategoryGridModel grid
    property int columns: 3
    signal openCategory(int index)

    contentHeight: column.implicitHeight + 24
    clip: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    Column {
        id: column
        x: 16
        y: 8
        width: root.width - 32
        spacing: 12
        visible: root.grid.categories.length > 0

        Text {
            text: qsTr("Categories")
            font: MorviTypography.title
            color: MorviColors.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Grid {
            id: tiles
            columns: root.columns
            columnSpacing: 12
            rowSpacing: 12
            readonly property real tileSize: (column.width - (columns - 1) * columnSpacing) / columns
            Repeater {
                model: root.grid.categories
                delegate: T.AbstractButton {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "category_" + modelData.id
                    width: tiles.tileSize
                    height: tiles.tileSize
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.onPressAction: tile.clicked()
                    Keys.onReturnPressed: tile.clicked()
                    Keys.onEnterPressed: tile.clicked()
                    onActiveFocusChanged: if (activeFocus) root.contentY = Math.max(0, Math.min(tile.mapToItem(column, 0, 0).y, root.contentHeight - root.height))
                    onClicked: root.openCategory(tile.index)
                    background: RoundedClip {
                        radius: 12
                        MorviImage {
                            anchors.fill: parent
                            source: tile.modelData.thumbnailUrl
                            fillMode: Image.PreserveAspectCrop
                        }
                        PictureScrim {
                            anchors.fill: parent
                            textTop: label.y
                            textColor: label.color
                        }
                        // Breaks only between words; a word too long for the tile makes the
                        // label smaller rather than being split, and a third line is elided.
                        Text {
                            id: label
                            objectName: "categoryLabel"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 12
                            text: tile.modelData.title
                            textFormat: Text.PlainText
                            font: MorviTypography.styled(MorviTypography.Subheadline, Font.DemiBold)
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: MorviTypography.caption2.pixelSize
                            color: "white"
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: "transparent"
                            radius: 12
                            border.width: tile.visualFocus ? 3 : 0
                            border.color: MorviColors.accent
                        }
                    }
                }
            }
        }
    }
}
