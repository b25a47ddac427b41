import QtQuick
import QtQuick.Controls
import MorviUI

ApplicationWindow {
    id: window
    width: 1024
    height: 720
    visible: true
    title: qsTr("Morvi Comic")

    LoadingIndicator {
        anchors.centerIn: parent
        text: qsTr("Loading...")
    }
}
