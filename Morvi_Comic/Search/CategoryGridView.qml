import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Search

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The browse mode: square tiles of the first page of categories, at least three columns in a
// compact window and two in a wide one, and more as the pane widens so that no tile outgrows the
// kit's largest, inside the pane's readable column. Without any: a spinner while they load, the error with Retry when they could not
// be loaded, nothing when the service has none.
Flickable {
    id: root
    required property CategoryGridModel grid
    property int minimumColumns: 3
    /// How much wider than the readable width the screen's column is (see SearchView).
    property real columnBeside: 0
    signal openCategory(int index)

    contentHeight: column.implicitHeight + 24
    clip: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    // In the pane's readable column, where the search field above it stands: a wide pane adds
    // columns inside it rather than spreading the tiles to its edges.
    Column {
        id: column
        x: MorviLayout.readableInset(root.width, root.columnBeside)
        y: 8
        width: MorviLayout.readableColumnWidth(root.width, root.columnBeside)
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
            objectName: "categoryTiles"
            columns: MorviLayout.gridColumns(column.width, root.minimumColumns, 12)
            columnSpacing: 12
            rowSpacing: 12
            readonly property real tileSize: MorviLayout.gridTileSize(column.width, root.minimumColumns, 12)
            Repeater {
                model: root.grid.categories
                delegate: T.AbstractButton {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "category_" + modelData.id
                    width: tiles.tileSize // qmllint disable unqualified
                    height: tiles.tileSize // qmllint disable unqualified
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.onPressAction: tile.clicked()
                    Keys.onReturnPressed: tile.clicked()
                    Keys.onEnterPressed: tile.clicked()
                    onActiveFocusChanged: if (activeFocus) root.contentY = Math.max(0, Math.min(tile.mapToItem(column, 0, 0).y, root.contentHeight - root.height)) // qmllint disable unqualified
                    onClicked: root.openCategory(tile.index) // qmllint disable unqualified
                    // Built beside and handed over: an id inside the deferred background would make it immediate
                    // anyway.
                    background: tileBackground
                    // The picture and its shade round their own corners: a clipping layer would
                    // cost every tile an offscreen texture.
                    Item {
                        id: tileBackground
                        MorviImage {
                            anchors.fill: parent
                            source: tile.modelData.thumbnailUrl
                            fillMode: Image.PreserveAspectCrop
                            radius: 12
                            // Until the picture is there (or where it never comes) the tile keeps
                            // its shape: without a ground of its own only its shaded foot showed,
                            // and the grid read as short grey bands with wide gaps.
                            placeholder: Rectangle {
                                radius: 12
                                color: MorviColors.systemGray5
                            }
                        }
                        PictureScrim {
                            anchors.fill: parent
                            textTop: label.y
                            textColor: label.color
                            radius: 12
                        }
                        MorviHoverTint {
                            objectName: "tileHover"
                            radius: 12
                            pressed: tile.down
                        }
                        // Breaks only between words; a word too long for the tile makes the
                        // label smaller rather than being split, and a third line is elided. A
                        // word too long even at the smallest size keeps the label to one elided
                        // line rather than running past the tile's edge.
                        Text {
                            id: label
                            objectName: "categoryLabel"
                            readonly property bool wordsFit: GraphemeText.fitsWithoutSplittingWords(
                                label.text, label.font, label.minimumPixelSize, label.width)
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
                            wrapMode: label.wordsFit ? Text.WordWrap : Text.NoWrap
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

    LoadingIndicator {
        objectName: "categoriesLoading"
        x: (root.width - width) / 2
        y: 48
        visible: root.grid.isLoading && root.grid.categories.length === 0
        running: visible
    }
    ErrorStateView {
        objectName: "categoriesError"
        width: root.width
        height: Math.max(implicitHeight, root.height)
        visible: !root.grid.isLoading && root.grid.error.length > 0 && root.grid.categories.length === 0
        message: root.grid.error
        onRetryAction: root.grid.retry()
    }

    // A reload that failed while tiles are shown: they stay, and the reader hears it. On the view
    // itself, not its content, so it stays in place while the tiles scroll.
    ActionNotice {
        parent: root
        text: root.grid.actionError
        onDismissed: root.grid.dismissActionError()
    }
}
