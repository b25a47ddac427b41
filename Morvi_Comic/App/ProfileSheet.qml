import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic
import MorviComic.Library

// The profile as a sheet over the whole interface, in both layouts, with "Done" to close it.
// Swiping it away closes it the same way.
MorviSheet {
    id: sheet
    required property AppRouter router

    // Closes without the slide, so nothing of the sheet stays behind in the window's overlay.
    function dismissNow() {
        exit = null
        close()
    }

    height: parent ? parent.height * 0.94 : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Item {
        objectName: "profileSheetContent"
        NavigationBar {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            title: qsTr("Profile")

            MorviBorderedButton {
                objectName: "profileEditButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: profile.item !== null && profile.item.canEdit
                text: qsTr("Edit")
                onClicked: profile.item.startEditing()
            }

            MorviBorderedButton {
                objectName: "profileDoneButton"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Done")
                font: MorviTypography.styled(MorviTypography.Callout, Font.DemiBold)
                onClicked: sheet.router.closeProfile()
            }
        }
        // A new profile model for each presentation.
        Loader {
            id: profile
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            active: sheet.router.showProfile
            sourceComponent: ProfileView {
                id: view
                viewModel: sheet.router.libraryScreens.newProfileViewModel(view)
                themeIndex: sheet.router.themeManager.mode
                localeIndex: sheet.router.localeManager.locale
                onThemeChosen: index => sheet.router.themeManager.mode = index
                onLocaleChosen: index => sheet.router.localeManager.locale = index
            }
        }
    }

    onClosed: if (router.showProfile) router.closeProfile()

    function sync() {
        if (router.showProfile)
            open()
        else
            close()
    }
    Connections {
        target: sheet.router
        function onShowProfileChanged() { sheet.sync() }
    }
    Component.onCompleted: sync()
}
