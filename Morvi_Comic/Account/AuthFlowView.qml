import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic

// The signed-out flow: one navigation stack with sign-in at its root, registration and the
// password reset pushed over it. Nothing here navigates on success; the session state does, and
// the root gate replaces the whole flow. Each visit builds its screens and view models afresh.
Rectangle {
    id: root
    // The session manager, shared with the sign-in and registration view models.
    property QtObject authManager: null
    // The API client handle; only the password reset uses it.
    property QtObject apiClient: null
    // The app's context: the registration screen holds the flow through its accountFlowHeld.
    property QtObject appContext: null

    readonly property alias depth: stack.depth
    readonly property bool canGoBack: stack.depth > 1 && !stack.busy
                                      && !(stack.currentItem && stack.currentItem.blocksBack === true)

    color: MorviColors.background

    function showRegister() { stack.push(registerPage) }
    function showForgotPassword() { stack.push(forgotPasswordPage) }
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
            text: qsTranslate("Morvi", "Back")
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
        sequences: [StandardKey.Back]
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
    }

    Component {
        id: loginPage
        LoginView {
            objectName: "loginView"
            viewModel: LoginViewModel {
                authManager: root.authManager
            }
            onNavigateToRegister: root.showRegister()
            onNavigateToForgotPassword: root.showForgotPassword()
        }
    }

    Component {
        id: registerPage
        RegisterView {
            objectName: "registerView"
            viewModel: RegisterViewModel {
                authManager: root.authManager
                appContext: root.appContext
            }
            onBackToLogin: stack.pop(null)
        }
    }

    Component {
        id: forgotPasswordPage
        ForgotPasswordView {
            objectName: "forgotPasswordView"
            viewModel: ForgotPasswordViewModel {
                apiClient: root.apiClient
            }
            onDismiss: stack.pop(null)
        }
    }
}
