import QtQuick
import MorviUI

// In place of a page whose picture could not be loaded (the image host failed, or gave nothing
// before its time ran out): says so, with Retry; a host refused for its certificate is named with
// what was wrong with it. On a card of the app's own background, centred
// in the page's place, so its texts keep their contrast on the black page in either appearance.
Item {
    id: root

    // The picture's certificate refusal (its catalogue key), if that is why it failed.
    property string refusal: ""

    signal retry()

    Rectangle {
        objectName: "pageError"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(root.width - 32, 360))
        height: Math.max(0, Math.min(root.height - 16, error.implicitHeight))
        radius: 16
        color: MorviColors.background
        clip: true

        ErrorStateView {
            id: error
            anchors.fill: parent
            message: root.refusal !== "" ? qsTranslate("Morvi", root.refusal) : qsTr("This page could not be loaded.")
            onRetryAction: root.retry()
        }
    }
}
