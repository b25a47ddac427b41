import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// The root gate: loading, the account flow, the main interface or the required-update screen, as
// the view model decides.
Item {
    id: root
    required property RootViewModel viewModel

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    SecureStoreBanner {
        id: banner
        objectName: "secureStoreBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: root.viewModel.secureStoreUnavailable
        onRetry: root.viewModel.retrySecureStore()
    }

    Loader {
        id: content
        objectName: "rootContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: banner.visible ? banner.bottom : parent.top
    }

    // What is on screen. Sheets of the outgoing content are taken down first: a sheet left open
    // while its content leaves the window would stay behind in the window's overlay.
    // The account screens and the main interface are loaded by their file when first shown, not
    // named here: naming them would compile every screen they reach before the first frame.
    property int shownContent: -1
    function present() {
        if (viewModel.content === shownContent)
            return
        if (content.item && content.item.dismissSheets)
            content.item.dismissSheets()
        shownContent = viewModel.content
        switch (shownContent) {
        case RootViewModel.AccountFlow:
            content.setSource("qrc:/qt/qml/MorviComic/Account/AuthFlowView.qml",
                              { objectName: "accountFlow", services: root.viewModel.accountServices })
            break
        case RootViewModel.Main:
            content.setSource("qrc:/qt/qml/MorviComic/MainInterface.qml",
                              { objectName: "mainInterface", viewModel: root.viewModel })
            break
        case RootViewModel.UpdateRequired:
            content.sourceComponent = updateRequired
            break
        default:
            content.sourceComponent = loading
        }
    }
    Connections {
        target: root.viewModel
        function onContentChanged() { root.present() }
    }
    Component.onCompleted: present()

    Component {
        id: loading
        LoadingIndicator {
            objectName: "loadingView"
            text: qsTr("Loading...")
            Component.onCompleted: root.viewModel.start()
        }
    }

    Component {
        id: updateRequired
        AppUpdateRequiredView {
            objectName: "updateRequired"
            versionText: root.viewModel.updateVersionText
            hasReleaseNotes: root.viewModel.updateHasReleaseNotes
            releaseNotesTitle: root.viewModel.updateReleaseNotesTitle
            releaseNotesContent: root.viewModel.updateReleaseNotesContent
            canUpdate: root.viewModel.updateCanUpdate
            onUpdate: root.viewModel.openUpdate()
        }
    }
}
