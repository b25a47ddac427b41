import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic
import MorviComic.Account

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
        sourceComponent: {
            switch (root.shownContent) {
            case RootViewModel.AccountFlow: return accountFlow
            case RootViewModel.Main: return mainInterface
            case RootViewModel.UpdateRequired: return updateRequired
            default: return loading
            }
        }
    }

    // What is on screen. Sheets of the outgoing content are taken down first: a sheet left open
    // while its content leaves the window would stay behind in the window's overlay.
    property int shownContent: -1
    function present() {
        if (viewModel.content === shownContent)
            return
        if (content.item && content.item.dismissSheets)
            content.item.dismissSheets()
        shownContent = viewModel.content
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
        id: accountFlow
        AuthFlowView {
            objectName: "accountFlow"
            services: root.viewModel.accountServices
        }
    }

    Component {
        id: mainInterface
        MainInterface {
            objectName: "mainInterface"
            viewModel: root.viewModel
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
