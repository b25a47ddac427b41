import QtQuick
import MorviUI

// The foot of the vertical strip: "Previous Episode" at the leading edge and "Next Episode" at
// the trailing edge, each only when that episode exists; hidden (no height) without either.
Item {
    id: root

    property bool hasPreviousEpisode: false
    property bool hasNextEpisode: false
    // Whether the foot is on screen: only then do its buttons take the keyboard's focus.
    property bool reachable: true

    signal previousEpisode()
    signal nextEpisode()
    // A button the keyboard reached, for the strip to bring into view.
    signal focusArrived(Item button)

    visible: root.hasPreviousEpisode || root.hasNextEpisode
    implicitHeight: visible ? row.implicitHeight + 48 : 0
    height: implicitHeight

    Item {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 24
        anchors.bottomMargin: 24
        implicitHeight: Math.max(previous.implicitHeight, next.implicitHeight)

        ReaderEpisodeButton {
            id: previous
            objectName: "previousEpisodeButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasPreviousEpisode
            text: qsTr("Previous Episode")
            symbol: "chevron.left"
            focusPolicy: root.reachable ? Qt.StrongFocus : Qt.NoFocus
            onClicked: root.previousEpisode()
            onActiveFocusChanged: if (previous.activeFocus) root.focusArrived(previous)
        }
        ReaderEpisodeButton {
            id: next
            objectName: "nextEpisodeButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasNextEpisode
            text: qsTr("Next Episode")
            symbol: "chevron.right"
            focusPolicy: root.reachable ? Qt.StrongFocus : Qt.NoFocus
            onClicked: root.nextEpisode()
            onActiveFocusChanged: if (next.activeFocus) root.focusArrived(next)
        }
    }
}
