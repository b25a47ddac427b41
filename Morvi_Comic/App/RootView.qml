import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The root gate: loading, the account flow, the main interface, the required-update screen or
// "can't reach the service", as the view model decides.
Item {
    id: root
    required property RootViewModel viewModel

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    // Made, by its file, the first time the secret store cannot be read: most starts never show it.
    MorviFirstUseLoader {
        id: banner
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        wanted: root.viewModel.secureStoreUnavailable
        visible: root.viewModel.secureStoreUnavailable
        file: "qrc:/qt/qml/MorviComic/SecureStoreBanner.qml"
        fileProperties: ({ objectName: "secureStoreBanner" })
        // Loaded by its file, the banner's type is known only at run time.
        onLoaded: item.retry.connect(root.viewModel.retrySecureStore) // qmllint disable
    }

    Loader {
        id: content
        objectName: "rootContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: banner.visible ? banner.bottom : parent.top
    }

    // The main interface, in a loader of its own: while a stored session is being confirmed it is
    // built here ahead, hidden and in slices between frames, so that it only has to be shown once
    // the session holds. Hidden, its screens have not appeared and have asked the service nothing.
    Loader {
        id: main
        objectName: "mainContent"
        anchors.fill: content
        visible: false
        asynchronous: true
    }

    // What is on screen. Sheets of the outgoing content are taken down first: a sheet left open
    // while its content leaves the window would stay behind in the window's overlay.
    // The account screens, the main interface and the required-update screen are loaded by their
    // file when first shown, not named here: naming them would compile every screen they reach
    // before the first frame.
    property int shownContent: -1
    function present() {
        if (root.viewModel.content === root.shownContent)
            return
        // Whichever screen is loaded offers it or not: loaded by its file, its type is known only at
        // run time, so the linter cannot see the function.
        const shown = root.shownContent === RootViewModel.Main ? main.item : content.item
        // qmllint disable
        if (shown && shown.dismissSheets)
            shown.dismissSheets()
        // qmllint enable
        const signedOut = root.shownContent === RootViewModel.Main && root.viewModel.content === RootViewModel.AccountFlow
        root.shownContent = root.viewModel.content
        if (root.shownContent === RootViewModel.Main) {
            root.showMain()
            return
        }
        // An interface shown or built ahead goes; a later sign-in builds it anew.
        main.visible = false
        main.source = ""
        switch (root.shownContent) {
        case RootViewModel.AccountFlow:
            content.setSource("qrc:/qt/qml/MorviComic/Account/AuthFlowView.qml",
                              { objectName: "accountFlow", services: root.viewModel.accountServices })
            // At start and after signing out, a reader hears where the sign-in screen begins;
            // after signing out, then that they did.
            Qt.callLater(root.focusContent)
            if (signedOut)
                Qt.callLater(root.tellSignedOut)
            break
        case RootViewModel.Unreachable:
            content.setSource("qrc:/qt/qml/MorviComic/ServiceUnreachableView.qml",
                              { objectName: "serviceUnreachable", viewModel: root.viewModel })
            Qt.callLater(root.focusContent)
            break
        case RootViewModel.UpdateRequired:
            content.setSource("qrc:/qt/qml/MorviComic/RequiredUpdateContent.qml",
                              { objectName: "updateRequired", viewModel: root.viewModel })
            break
        default:
            content.sourceComponent = loading
        }
    }

    readonly property string mainFile: "qrc:/qt/qml/MorviComic/MainInterface.qml"
    function loadMain(ahead: bool) {
        main.asynchronous = ahead
        main.setSource(root.mainFile, { objectName: "mainInterface", viewModel: root.viewModel })
    }

    function buildMainAhead() {
        if (root.viewModel.mainAhead && root.shownContent === RootViewModel.Loading && main.status === Loader.Null)
            root.loadMain(true)
    }

    // Shows the main interface, finishing at once whatever of it is still being built ahead.
    function showMain() {
        if (main.status === Loader.Loading && main.progress < 1) {
            // Its files are still being read: start over, synchronously (dropping the asynchronous
            // mode mid-read would build it without its view model).
            main.source = ""
            root.loadMain(false)
        } else if (main.status === Loader.Loading) {
            main.asynchronous = false // completes the build now
        } else if (main.status !== Loader.Ready) {
            root.loadMain(false)
        }
        main.visible = true
        // The shown page takes the focus before the account screens go: with them would go the
        // focus, and the interface's navigation stack would catch it first.
        root.focusContent()
        content.sourceComponent = null
    }

    function tellSignedOut() {
        // qmllint disable
        if (root.shownContent === RootViewModel.AccountFlow && content.item)
            content.item.signedOut = true
        // qmllint enable
    }

    // The screen now shown takes the focus where it begins; loaded by its file, its type is known
    // only at run time.
    function focusContent() {
        // qmllint disable
        if (root.shownContent === RootViewModel.Main && main.item)
            main.item.focusShownScreen()
        else if (content.item)
            AccessibleAnnouncer.screenShown(content.item)
        // qmllint enable
    }

    Connections {
        target: root.viewModel
        function onContentChanged() { root.present() }
        function onMainAheadChanged() { root.buildMainAhead() }
    }
    Component.onCompleted: {
        present()
        buildMainAhead()
    }

    Component {
        id: loading
        LoadingIndicator {
            objectName: "loadingView"
            text: qsTr("Loading...")
            Component.onCompleted: root.viewModel.start() // qmllint disable unqualified
        }
    }
}
