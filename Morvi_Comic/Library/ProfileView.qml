import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import MorviUI
import MorviComic.Library

// The profile sheet's content: the signed-in user (shown, or edited: avatar and bio), theme,
// language and image quality, log out, and the version. The sheet around it provides the title,
// "Done" and the "Edit" item (`canEdit`, `startEditing()`); theme and language belong to the
// shell, which binds `themeIndex` / `localeIndex` and listens to `themeChosen` / `localeChosen`.
Item {
    id: root
    required property ProfileViewModel viewModel
    property int themeIndex: 0
    property int localeIndex: 0
    signal themeChosen(int index)
    signal localeChosen(int index)

    readonly property bool canEdit: !viewModel.isEditing
    // The keys go into the form that opens, to its first control: the Edit button that started it
    // is gone while editing, and the reader hears where the form begins.
    function startEditing() {
        viewModel.startEditing()
        root.keysInForm = true
        avatarButton.forceActiveFocus(Qt.TabFocusReason)
    }
    // Saved or cancelled, the form goes with the keys in it: they, and a reader, come to the
    // profile as it now reads (the bio saved, or the name without one), not to a hidden button.
    property bool keysInForm: false
    Connections {
        target: root.viewModel
        function onIsEditingChanged() {
            if (!root.viewModel.isEditing && root.keysInForm) {
                root.keysInForm = false
                // Qt 6.4's qmltypes declare Qt.callLater as a property, not a method.
                Qt.callLater(root.landOnProfile) // qmllint disable
            }
        }
    }
    function landOnProfile() {
        const target = profileBio.visible ? profileBio : profileName
        if (!target.visible)
            return
        target.forceActiveFocus()
        AccessibleAnnouncer.contentArrived(target)
    }
    /// The ground the form is laid on, for a sheet to take up to its rounded foot.
    readonly property color groundColor: MorviColors.dark ? MorviColors.background : MorviColors.systemGray6
    /// The height the whole form needs, so a sheet on a tall window can end where it does.
    readonly property real formHeight: flick.contentHeight

    Rectangle {
        anchors.fill: parent
        color: root.groundColor
    }

    Flickable {
        id: flick
        objectName: "profileForm"
        anchors.fill: parent
        contentHeight: form.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 24

            // ---- the user ----
            FormSection {
                objectName: "profileSection"
                Layout.fillWidth: true
                visible: root.viewModel.isSignedIn

                RowLayout {
                    objectName: "profileDisplay"
                    visible: !root.viewModel.isEditing
                    Layout.fillWidth: true
                    Layout.margins: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    spacing: 14

                    UserAvatarView {
                        avatarUrl: root.viewModel.avatarUrl
                        previewData: root.viewModel.avatarPreviewData
                        size: 64
                        placeholderSystemName: "person.circle.fill"
                        // A picture an earlier run kept and the service has not confirmed yet.
                        opacity: root.viewModel.avatarPending ? 0.6 : 1
                        Accessible.role: Accessible.Graphic
                        Accessible.name: qsTr("Avatar") + (root.viewModel.avatarPending ? ", " + qsTr("not confirmed yet") : "")
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            id: profileName
                            Layout.fillWidth: true
                            // The account is read by Tab, as the rest of the profile.
                            activeFocusOnTab: visible
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            MorviFocusRing {}
                            text: root.viewModel.displayName
                            textFormat: Text.PlainText
                            font: MorviTypography.headline
                            color: MorviColors.label
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            // The account is read by Tab, as the rest of the profile.
                            activeFocusOnTab: visible
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            MorviFocusRing {}
                            text: "@" + root.viewModel.username
                            textFormat: Text.PlainText
                            font: MorviTypography.caption
                            color: MorviColors.secondaryLabel
                            elide: Text.ElideRight
                        }
                        Text {
                            id: profileBio
                            objectName: "profileBio"
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            visible: root.viewModel.bio.length > 0
                            // Read by Tab with the account it describes.
                            activeFocusOnTab: visible
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text + (root.viewModel.bioPending ? ", " + qsTr("not confirmed yet") : "")
                            MorviFocusRing {}
                            text: root.viewModel.bio
                            textFormat: Text.PlainText
                            font: MorviTypography.subheadline
                            color: MorviColors.secondaryLabel
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                        // A bio saved that the service has not confirmed yet says so in words (dimming
                        // the bio took its grey under 4.5:1); a screen reader hears it with the bio.
                        Text {
                            objectName: "profileBioPending"
                            visible: profileBio.visible && root.viewModel.bioPending
                            Layout.fillWidth: true
                            text: qsTr("Not confirmed yet")
                            textFormat: Text.PlainText
                            font: MorviTypography.caption
                            color: MorviColors.secondaryLabel
                            Accessible.ignored: true
                        }
                    }
                }

                ColumnLayout {
                    objectName: "profileEdit"
                    visible: root.viewModel.isEditing
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 14

                    AbstractButton {
                        id: avatarButton
                        objectName: "avatarButton"
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 80
                        implicitHeight: 80
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Change Avatar")
                        Accessible.onPressAction: avatarButton.clicked()
                        onClicked: fileDialog.open()
                        background: null
                        contentItem: Item {
                            Rectangle {
                                anchors.fill: parent
                                radius: width / 2
                                visible: root.viewModel.isUploadingAvatar
                                color: MorviColors.secondaryBackground
                                MorviSpinner {
                                    objectName: "avatarUploadSpinner"
                                    anchors.centerIn: parent
                                    running: root.viewModel.isUploadingAvatar
                                }
                            }
                            UserAvatarView {
                                anchors.fill: parent
                                visible: !root.viewModel.isUploadingAvatar
                                avatarUrl: root.viewModel.avatarUrl
                                previewData: root.viewModel.avatarPreviewData
                                size: 80
                                placeholderSystemName: "person.circle.fill"
                            }
                            Rectangle {
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                width: 26
                                height: 26
                                radius: 13
                                color: MorviColors.primary
                                SymbolIcon {
                                    anchors.centerIn: parent
                                    name: "camera.fill"
                                    size: 14
                                    color: "white"
                                }
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: width / 2
                                color: "transparent"
                                border.width: avatarButton.activeFocus ? 2 : 0
                                border.color: MorviColors.accent
                            }
                        }
                        Keys.onReturnPressed: clicked()
                        Keys.onSpacePressed: clicked()
                        activeFocusOnTab: true
                    }

                    ColumnLayout {
                        spacing: 4
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            // The account is read by Tab, as the rest of the profile.
                            activeFocusOnTab: visible
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            MorviFocusRing {}
                            text: root.viewModel.displayName
                            textFormat: Text.PlainText
                            font: MorviTypography.headline
                            color: MorviColors.label
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            // The account is read by Tab, as the rest of the profile.
                            activeFocusOnTab: visible
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            MorviFocusRing {}
                            text: "@" + root.viewModel.username
                            textFormat: Text.PlainText
                            font: MorviTypography.caption
                            color: MorviColors.secondaryLabel
                            elide: Text.ElideRight
                        }
                    }

                    ColumnLayout {
                        spacing: 4
                        Layout.fillWidth: true
                        Text {
                            text: qsTr("Bio")
                            font: MorviTypography.caption
                            color: MorviColors.secondaryLabel
                        }
                        ScrollView {
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(100, bioArea.contentHeight + 20)
                            Layout.maximumHeight: 220
                            MorviTextArea {
                                id: bioArea
                                objectName: "bioEditor"
                                maximumCharacters: root.viewModel.bioLimit
                                text: root.viewModel.editBio
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.Wrap
                                font: MorviTypography.subheadline
                                color: MorviColors.label
                                selectByMouse: true
                                Accessible.name: qsTr("Bio")
                                // A text area keeps Tab as a character; a bio has no use for one,
                                // and a keyboard reader must get past the box to Save.
                                Keys.onTabPressed: event => bioArea.leave(!(event.modifiers & Qt.ShiftModifier))
                                Keys.onBacktabPressed: bioArea.leave(false)
                                function leave(forward: bool) {
                                    const next = bioArea.nextItemInFocusChain(forward)
                                    if (next)
                                        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                                }
                                // Raised above the sheet's own ground in dark mode (the sheet is
                                // itself the grouped grey there), and edged in both themes.
                                background: Rectangle {
                                    objectName: "bioEditorBackground"
                                    radius: 8
                                    color: MorviColors.dark ? MorviColors.tertiaryBackground : MorviColors.secondaryBackground
                                    border.width: bioArea.activeFocus ? 2 : 1
                                    border.color: bioArea.activeFocus ? MorviColors.accent : MorviColors.fieldStroke
                                }
                                // The box takes no more than the limit; a stored bio opened over
                                // it is cut by the first change, as the view model decides.
                                onTextChanged: {
                                    if (text === root.viewModel.editBio)
                                        return
                                    const cursor = cursorPosition
                                    const stored = root.viewModel.editBioEdited(text)
                                    if (stored !== text) {
                                        text = stored
                                        cursorPosition = Math.min(cursor, stored.length)
                                    }
                                }
                                Connections {
                                    target: root.viewModel
                                    function onEditBioChanged() {
                                        if (bioArea.text !== root.viewModel.editBio)
                                            bioArea.text = root.viewModel.editBio
                                    }
                                }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Item { Layout.fillWidth: true }
                            Text {
                                objectName: "bioCounter"
                                text: qsTr("%1/1000").arg(root.viewModel.editBioCount)
                                font: MorviTypography.caption2
                                color: root.viewModel.editBioCountIsError ? MorviColors.error : MorviColors.secondaryLabel
                            }
                        }
                    }

                    Text {
                        objectName: "profileEditError"
                        Layout.fillWidth: true
                        visible: root.viewModel.hasEditError
                        text: root.viewModel.editError
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: MorviTypography.caption
                        color: MorviColors.error
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        MorviTextButton {
                            objectName: "bioCancelButton"
                            text: qsTr("Cancel")
                            tint: MorviColors.secondaryLabel
                            onClicked: root.viewModel.cancelEditing()
                        }
                        Item { Layout.fillWidth: true }
                        MorviPrimaryButton {
                            id: saveButton
                            objectName: "bioSaveButton"
                            Layout.preferredWidth: 120
                            title: qsTr("Save")
                            isLoading: root.viewModel.isSavingBio
                            enabled: !root.viewModel.isSavingBio && !root.viewModel.isUploadingAvatar
                            onClicked: root.viewModel.saveBio()
                        }
                    }
                }
            }

            // ---- appearance ----
            FormSection {
                Layout.fillWidth: true
                header: qsTr("Appearance")
                MorviPickerRow {
                    name: "theme"
                    label: qsTr("Theme")
                    options: [qsTr("System"), qsTr("Light"), qsTr("Dark")]
                    currentIndex: root.themeIndex
                    onChosen: index => root.themeChosen(index)
                }
                Rectangle { Layout.fillWidth: true; Layout.leftMargin: 16; implicitHeight: 1; color: MorviColors.separator }
                MorviPickerRow {
                    name: "language"
                    label: qsTr("Language")
                    // Each language by its own name.
                    options: [qsTr("System"), "English", "简体中文", "繁體中文"]
                    currentIndex: root.localeIndex
                    onChosen: index => root.localeChosen(index)
                }
            }

            // ---- reading ----
            FormSection {
                Layout.fillWidth: true
                header: qsTr("Reading")
                MorviPickerRow {
                    name: "imageQuality"
                    label: qsTr("Image Quality")
                    options: [qsTr("Standard"), qsTr("HD")]
                    currentIndex: root.viewModel.imageQuality === "hd" ? 1 : 0
                    onChosen: index => root.viewModel.imageQuality = (index === 1 ? "hd" : "standard")
                }
            }

            // ---- log out ----
            FormSection {
                Layout.fillWidth: true
                AbstractButton {
                    id: logoutButton
                    objectName: "logoutButton"
                    Layout.fillWidth: true
                    implicitHeight: 48
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Log Out")
                    Accessible.onPressAction: logoutButton.clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onSpacePressed: clicked()
                    onClicked: root.viewModel.showLogoutConfirmation = true
                    background: Rectangle {
                        radius: 10
                        color: logoutButton.pressed ? MorviColors.systemGray5 : "transparent"
                        border.width: logoutButton.activeFocus ? 2 : 0
                        border.color: MorviColors.accent
                    }
                    contentItem: Text {
                        text: qsTr("Log Out")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: MorviTypography.styled(MorviTypography.Body, Font.DemiBold)
                        color: MorviColors.error
                    }
                }
            }

            Text {
                objectName: "versionFooter"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.viewModel.versionText
                activeFocusOnTab: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                MorviFocusRing {}
                textFormat: Text.PlainText
                font: MorviTypography.caption
                color: MorviColors.secondaryLabel
            }
        }
    }

    MorviDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        title: qsTr("Log Out")
        message: qsTr("Are you sure you want to log out?")
        onClosed: root.viewModel.showLogoutConfirmation = false
        Connections {
            target: root.viewModel
            function onShowLogoutConfirmationChanged() {
                if (root.viewModel.showLogoutConfirmation)
                    logoutDialog.open()
                else
                    logoutDialog.close()
            }
        }
        actionText: qsTr("Log Out")
        destructive: true
        actionName: "logoutConfirm"
        cancelName: "logoutCancel"
        // The confirmation closes (as it is accepted) before the signed-in screens go: an open
        // dialog would be torn down with them.
        onAccepted: root.viewModel.confirmLogout()
    }

    // Asked after Log Out only while changes of the reader's have not reached the service.
    MorviDialog {
        id: unsentDialog
        objectName: "unsentDialog"
        title: qsTr("Unsent Changes")
        message: qsTr("%n change(s) have not reached the service yet. Keep them on this device to send when you log in again, or drop them?", "", root.viewModel.unsentChanges)
        maximumWidth: 360
        messageName: "unsentMessage"
        onClosed: root.viewModel.showUnsentQuestion = false
        Connections {
            target: root.viewModel
            function onShowUnsentQuestionChanged() {
                if (root.viewModel.showUnsentQuestion)
                    unsentDialog.open()
                else
                    unsentDialog.close()
            }
        }
        actionText: qsTr("Drop and Log Out")
        destructive: true
        cancelText: qsTr("Keep and Log Out")
        actionName: "unsentDrop"
        cancelName: "unsentKeep"
        onAccepted: root.viewModel.logOutDroppingUnsent()
        onRejected: root.viewModel.logOutKeepingUnsent()
    }

    MorviFileDialog {
        id: fileDialog
        objectName: "avatarFileDialog"
        anchors.fill: parent
        title: qsTr("Choose Avatar")
        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.webp *.gif *.bmp)")]
        // The view model looks at the file first: the crop dialog opens only on a picture.
        onAccepted: (file) => root.viewModel.pickAvatar(file)
    }

    Connections {
        target: root.viewModel
        function onCropRequested(file) { cropDialog.openFor(file) }
    }

    AvatarCropDialog {
        id: cropDialog
        onCropped: (file, rect) => root.viewModel.chooseAvatar(file, rect)
        onUnreadable: root.viewModel.reportUnreadablePicture()
    }
}
