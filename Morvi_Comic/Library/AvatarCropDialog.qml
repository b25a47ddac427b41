import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI

// Choosing the square of a picked picture that becomes the avatar: drag the square, change its
// size with the slider (or the arrow keys and +/-). Reports the square in fractions of the
// upright picture. A picture whose header looked sound but whose body cannot be drawn closes the
// dialog with `unreadable`, so the screen says so rather than offer a square over nothing.
MorviDialog {
    id: dialog
    signal cropped(url file, rect crop)
    signal unreadable(url file)
    property url file

    function openFor(selected) {
        file = selected
        side = 1
        centerX = 0.5
        centerY = 0.5
        open()
    }

    // The square: side as a fraction of the picture's shorter side, centre in fractions.
    property real side: 1
    property real centerX: 0.5
    property real centerY: 0.5

    readonly property real shorter: Math.min(picture.paintedWidth, picture.paintedHeight)
    readonly property real squarePx: shorter * side
    readonly property real offsetX: (picture.width - picture.paintedWidth) / 2
    readonly property real offsetY: (picture.height - picture.paintedHeight) / 2

    function clampCentre() {
        if (picture.paintedWidth <= 0)
            return
        const hx = squarePx / 2 / picture.paintedWidth
        const hy = squarePx / 2 / picture.paintedHeight
        centerX = Math.min(Math.max(centerX, hx), 1 - hx)
        centerY = Math.min(Math.max(centerY, hy), 1 - hy)
    }
    onSideChanged: clampCentre()

    maximumWidth: 480
    title: qsTr("Move and Scale")
    actionText: qsTr("Choose")
    actionName: "cropChoose"
    cancelName: "cropCancel"
    // The preview failed before the dialog had finished opening.
    onOpened: {
        if (picture.status === Image.Error) {
            dialog.close()
            dialog.unreadable(dialog.file)
        }
    }
    onAccepted: {
        if (picture.status === Image.Error) {
            dialog.unreadable(dialog.file)
            return
        }
        // Chosen before the preview was drawn: the centred square.
        if (picture.paintedWidth <= 0) {
            dialog.cropped(dialog.file, Qt.rect(0, 0, 0, 0))
            return
        }
        const w = squarePx / picture.paintedWidth
        const h = squarePx / picture.paintedHeight
        cropped(file, Qt.rect(centerX - w / 2, centerY - h / 2, w, h))
    }

    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
    // builds it as it completes either way; an item handed over would land in the popup's content.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 12
        Item {
            id: stage
            Layout.preferredWidth: 300
            Layout.preferredHeight: 300
            focus: true
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Avatar crop area")
            Keys.onLeftPressed: { dialog.centerX -= 0.02; dialog.clampCentre() }
            Keys.onRightPressed: { dialog.centerX += 0.02; dialog.clampCentre() }
            Keys.onUpPressed: { dialog.centerY -= 0.02; dialog.clampCentre() }
            Keys.onDownPressed: { dialog.centerY += 0.02; dialog.clampCentre() }

            Image {
                id: picture
                anchors.fill: parent
                source: dialog.file
                fillMode: Image.PreserveAspectFit
                autoTransform: true
                asynchronous: true
                sourceSize.width: 1024
                sourceSize.height: 1024
                onStatusChanged: {
                    if (status === Image.Error && dialog.visible) {
                        dialog.close()
                        dialog.unreadable(dialog.file)
                        return
                    }
                    dialog.clampCentre()
                }
            }

            Rectangle {
                id: square
                width: dialog.squarePx
                height: dialog.squarePx
                x: dialog.offsetX + dialog.centerX * picture.paintedWidth - width / 2
                y: dialog.offsetY + dialog.centerY * picture.paintedHeight - height / 2
                color: "transparent"
                border.width: 2
                border.color: "white"

                DragHandler {
                    id: drag
                    target: null
                    property real startX
                    property real startY
                    onActiveChanged: if (active) { startX = dialog.centerX; startY = dialog.centerY }
                    onTranslationChanged: {
                        dialog.centerX = startX + translation.x / picture.paintedWidth
                        dialog.centerY = startY + translation.y / picture.paintedHeight
                        dialog.clampCentre()
                    }
                }
            }
        }
        MorviSlider {
            Layout.fillWidth: true
            from: 0.2
            to: 1
            current: dialog.side
            Accessible.name: qsTr("Zoom")
            onValueEdited: dialog.side = value
        }
    }
}
