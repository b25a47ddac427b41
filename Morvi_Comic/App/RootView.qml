import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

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
        if (root.viewModel.content === root.shownContent)
            return
        // Whichever screen is loaded offers it or not: loaded by its file, its type is known only at
        // run time, so the linter cannot see the function.
        const shown = content.item
        // qmllint disable
        if (shown && shown.dismissSheets)
            shown.dismissSheets()
        // qmllint enable
        root.shownContent = root.viewModel.content
        switch (root.shownContent) {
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
            Component.onCompleted: root.viewModel.start() // qmllint disable unqualified
        }
    }

    Component {
        id: updateRequired
        AppUpdateRequiredView {
            objectName: "updateRequired"
            versionText: root.viewModel.updateVersionText // qmllint disable unqualified
            hasReleaseNotes: root.viewModel.updateHasReleaseNotes // qmllint disable unqualified
            releaseNotesTitle: root.viewModel.updateReleaseNotesTitle // qmllint disable unqualified
            releaseNotesContent: root.viewModel.updateReleaseNotesContent // qmllint disable unqualified
            canUpdate: root.viewModel.updateCanUpdate // qmllint disable unqualified
            onUpdate: root.viewModel.openUpdate() // qmllint disable unqualified
        }
    }
}
