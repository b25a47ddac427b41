import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic
import MorviComic.Library

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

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

    // On a phone the sheet stands nearly as tall as the window. Floating on a wide window it is
    // a card as tall as the profile needs (within the window), not a tall card with a band of
    // empty ground under the form, and it stands in the window's middle as a dialog does.
    restingHeight: parent ? parent.height * 0.94 : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Qt 6.4's qmllint flags any id under a popup's deferred contentItem, though the popup
    // builds it as it completes either way; an item handed over would land in the popup's content.
    contentItem: Item { // qmllint disable deferred-property-id
        objectName: "profileSheetContent"
        // The bar and the whole form, once the form is made.
        Binding {
            target: sheet
            property: "centredContentHeight"
            value: profile.item !== null ? bar.height + (profile.item as ProfileView).formHeight : 0
        }
        // The card ends in the form's ground, down to its rounded foot.
        Binding {
            target: sheet
            property: "footColor"
            when: profile.item !== null
            value: profile.item !== null ? (profile.item as ProfileView).groundColor : "transparent"
        }
        NavigationBar {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            title: qsTr("Profile")

            MorviBorderedButton {
                objectName: "profileEditButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: profile.item !== null && (profile.item as ProfileView).canEdit
                text: qsTr("Edit")
                onClicked: (profile.item as ProfileView).startEditing()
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
                viewModel: sheet.router.libraryScreens.newProfileViewModel(view) // qmllint disable unqualified
                themeIndex: sheet.router.themeManager.mode // qmllint disable unqualified
                localeIndex: sheet.router.localeManager.locale // qmllint disable unqualified
                onThemeChosen: index => sheet.router.themeManager.mode = index // qmllint disable unqualified
                onLocaleChosen: index => sheet.router.localeManager.locale = index // qmllint disable unqualified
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
    // The sheet's name for a screen reader, in the language chosen in it.
    accessibleName: qsTr("Profile")
    Component.onCompleted: sync()
}
