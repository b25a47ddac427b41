import QtQuick
import MorviUI

// In place of a page whose picture could not be loaded (the image host failed, or gave nothing
// before its time ran out), came damaged, or its host was refused for its certificate (named with
// what was wrong with it): says so, with Retry. On a card of the app's own background, so its
// texts keep their contrast on the black page in either appearance; in the middle of the part of
// the page that is on screen (`visibleTop` to `visibleBottom`, the page's own coordinates; the
// whole page unless told), since a page can be several windows tall.
Item {
    id: root

    property real visibleTop: 0
    property real visibleBottom: root.height
    // The picture came but cannot be shown: said at once, as asking again by itself will not help.
    property bool damaged: false
    // The picture's certificate refusal (its catalogue key), if that is why it failed.
    property string refusal: ""

    signal retry()

    Rectangle {
        objectName: "pageError"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(0, Math.min(root.width - 32, 360))
        height: Math.max(0, Math.min(root.height - 16, error.implicitHeight))
        readonly property real shownTop: Math.max(0, root.visibleTop)
        readonly property real shownBottom: Math.min(root.height, root.visibleBottom)
        y: Math.max(8, Math.min(root.height - height - 8, (shownTop + shownBottom - height) / 2))
        radius: 16
        color: MorviColors.background
        clip: true

        ErrorStateView {
            id: error
            anchors.fill: parent
            message: root.refusal !== "" ? qsTranslate("Morvi", root.refusal)
                : root.damaged ? qsTr("This page's picture is damaged.") : qsTr("This page could not be loaded.")
            onRetryAction: root.retry()
        }
    }
}
