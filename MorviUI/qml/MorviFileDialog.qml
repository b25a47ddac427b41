import QtQuick
import QtQuick.Dialogs
import MorviUI

// The kit's way to let the reader choose a file: Qt's file dialog, made when first opened and
// only once the modules it is built from import (DialogModuleCheck). Where one is missing, the
// kit's failure notice says which and nothing opens, where Qt's own dialog would crash the app.
// It fills the screen it belongs to, for the notice to stand at that screen's foot:
//
//     MorviFileDialog {
//         anchors.fill: parent
//         title: qsTr("Choose Avatar")
//         onAccepted: (file) => viewModel.pick(file)
//     }
//     ... chooser.open()
Item {
    id: root

    property string title: ""
    property var nameFilters: []
    /// The modules the dialog is built from (by default those of Qt's own file dialog).
    property alias modules: check.modules
    /// Why the dialog could not be opened; empty while nothing is said.
    readonly property alias error: check.error
    /// The dialog once made (null before the first open()).
    readonly property FileDialog dialog: root._dialog
    property FileDialog _dialog: null

    signal accepted(url file)

    function open() {
        if (!check.check())
            return
        if (root._dialog === null) {
            const made = dialogComponent.createObject(root, {
                title: Qt.binding(() => root.title),
                nameFilters: Qt.binding(() => root.nameFilters)
            }) as FileDialog
            made.accepted.connect(() => root.accepted(made.selectedFile))
            root._dialog = made
        }
        root._dialog.open()
    }

    DialogModuleCheck {
        id: check
    }

    Component {
        id: dialogComponent
        FileDialog {}
    }

    ActionNotice {
        objectName: "fileDialogNotice"
        text: check.error
        onDismissed: check.dismissError()
    }
}
