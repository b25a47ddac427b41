import QtQuick
import MorviUI

// A picture from the web through the shared image loader: MorviImage { source: url }.
// The placeholder shows until the picture is there and stays on failure; the picture then fades
// in over it, unless it was in memory already. Changing the source or destroying the item drops its
// pending download.
Item {
    id: root

    property alias source: picture.source
    property alias encodedData: picture.encodedData
    // False: no memory or disk cache (avatars, ads).
    property alias cached: picture.cached
    // Pixels to decode at; leave unset for the full picture.
    property alias sourceSize: picture.sourceSize
    property alias fillMode: picture.fillMode
    property alias radius: picture.radius
    property alias priority: picture.priority
    // MorviImageItem.PageMemory for a reader's pages (a budget of their own).
    property alias memoryPool: picture.memoryPool
    readonly property alias status: picture.status
    // The certificate refusal's catalogue key when the host was refused (MorviImageItem.refusal).
    readonly property alias refusal: picture.refusal
    readonly property bool ready: picture.status === MorviImageItem.Ready
    // After a failure: whether asking again may bring it (see MorviImageItem).
    readonly property alias worthAskingAgain: picture.worthAskingAgain
    property Component placeholder: null

    // Asks for the picture anew (see MorviImageItem.reload()).
    function reload() {
        picture.reload()
    }
    property int fadeDuration: 150

    implicitWidth: picture.implicitWidth
    implicitHeight: picture.implicitHeight

    Loader {
        objectName: "imagePlaceholder"
        anchors.fill: parent
        active: root.placeholder !== null && (!root.ready || picture.opacity < 1)
        sourceComponent: root.placeholder
    }

    MorviImageItem {
        id: picture
        objectName: "imagePicture"
        anchors.fill: parent
        opacity: root.ready ? 1 : 0
        Behavior on opacity {
            enabled: root.fadeDuration > 0 && !picture.fromMemory
            NumberAnimation { duration: root.fadeDuration }
        }
    }
}
