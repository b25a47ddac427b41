import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic.Account

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The signed-out flow: one navigation stack with sign-in at its root, registration and the
// password reset pushed over it. Nothing here navigates on success; the session state does, and
// the root gate replaces the whole flow. Each visit builds its screens and view models afresh.
Rectangle {
    id: root
    // The session manager, the API client and the gate the registration screen holds, as the
    // shell hands them over; each screen's view model takes what it uses.
    required property AccountServices services

    readonly property alias depth: stack.depth
    /// Set once the sign-in screen is shown after the reader signed out: a screen reader hears it.
    property bool signedOut: false
    // Registration, pushed by its file, is known here only at run time: to the linter the stack's
    // current item is a plain Item, without the page's blocksBack.
    readonly property bool canGoBack: stack.depth > 1 && !stack.busy
                                      && !(stack.currentItem?.blocksBack ?? false) // qmllint disable

    color: MorviColors.background

    // Registration and the password reset are pushed by their files when first asked for: named
    // here, they would be compiled and loaded with the sign-in form.
    function showRegister() {
        const page = stack.push(Qt.resolvedUrl("RegisterPage.qml"), { objectName: "registerView", services: root.services })
        page.backToLogin.connect(() => stack.pop(null))
    }
    function showForgotPassword() {
        const page = stack.push(Qt.resolvedUrl("ForgotPasswordPage.qml"), { objectName: "forgotPasswordView", services: root.services })
        page.dismiss.connect(() => stack.pop(null))
    }
    function goBack() {
        if (root.canGoBack)
            stack.pop()
    }

    Item {
        id: navigationBar
        objectName: "accountNavigationBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 44

        AccountLinkButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: root.canGoBack
            text: qsTr("Back")
            font: MorviTypography.body
            leftPadding: 22
            onClicked: root.goBack()

            SymbolIcon {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.left"
                size: 17
                color: MorviColors.accent
            }
        }
    }

    Shortcut {
        // Qt 6.4's qmllint does not know the StandardKey enumeration that Shortcut takes.
        sequences: [StandardKey.Back, "Esc"] // qmllint disable unqualified
        enabled: root.canGoBack
        onActivated: root.goBack()
    }

    StackView {
        id: stack
        objectName: "accountStack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: navigationBar.bottom
        anchors.bottom: parent.bottom
        initialItem: loginPage
        // Named for a reader, who hears the stack whenever a screen in it takes the focus itself.
        Accessible.name: qsTr("Morvi Comic")
        // A reader hears where each account screen begins, and comes back to what opened the next.
        onCurrentItemChanged: if (currentItem) AccessibleAnnouncer.screenShown(currentItem)
    }

    Component {
        id: loginPage
        LoginView {
            objectName: "loginView"
            signedOut: root.signedOut // qmllint disable unqualified
            viewModel: LoginViewModel {
                services: root.services // qmllint disable unqualified
            }
            onNavigateToRegister: root.showRegister() // qmllint disable unqualified
            onNavigateToForgotPassword: root.showForgotPassword() // qmllint disable unqualified
        }
    }
}
