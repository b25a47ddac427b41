import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The folder chooser of a comic's bookmark: the reader's folders with one selected, then "Save"
// (or "Move" when the comic is already bookmarked) and, for a bookmarked comic, "Remove Bookmark".
// Without folders to show it says why: still loading, none, or the fetch failed (with "Retry");
// with folders shown, a fetch that failed again is said above them, with "Retry".
// It only reports the choice and never closes itself; whoever shows it does both.
Item {
    id: root
    // Each folder as {id, name, isDefault}; empty while the caller is still fetching them.
    property var folders: []
    property bool isBookmarked: false
    // The caller's fetch of the folders: running, or why it failed ("" when it did not).
    property bool loading: true
    property string errorText: ""
    readonly property string selectedFolderId: selection.selectedFolderId
    readonly property bool _hasFolders: root.folders.length > 0
    /// The height the sheet needs to show all of itself without scrolling or a band of empty
    /// ground: the title bar, every folder row (or the loading, error or empty state, never
    /// squeezed below the room a spinner or an error with Retry takes) and the buttons under them.
    /// Whoever shows it may size it to that; it lays out in any height it is given.
    readonly property real neededHeight: header.height + reloadError.height + root._bodyHeight + folderList.anchors.bottomMargin
                                         + buttonBar.height + buttonBar.anchors.bottomMargin
    readonly property real _bodyHeight: root._hasFolders ? folderList.contentHeight
        : Math.max(160, foldersError.visible ? foldersError.implicitHeight : 0,
                   foldersEmpty.visible ? foldersEmpty.implicitHeight : 0)
    signal save(string folderId)
    signal remove()
    signal cancel()
    // The failed fetch should run again.
    signal retry()

    implicitWidth: 390
    implicitHeight: 420

    Keys.onEscapePressed: root.cancel()

    BookmarkFolderSelection {
        id: selection
        folders: root.folders
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52

        Text {
            objectName: "sheetTitle"
            anchors.centerIn: parent
            text: root.isBookmarked ? qsTr("Move to Folder") : qsTr("Bookmark")
            textFormat: Text.PlainText
            font: MorviTypography.headline
            color: MorviColors.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        T.AbstractButton {
            id: closeButton
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 44
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Close")
            Accessible.onPressAction: root.cancel()
            onClicked: root.cancel()
            Keys.onReturnPressed: root.cancel()
            Keys.onEnterPressed: root.cancel()
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 14
                    color: MorviColors.secondaryLabel
                }
            }
            background: Rectangle {
                radius: 22
                color: closeButton.visualFocus ? MorviColors.systemGray5 : "transparent"
            }
        }
    }

    // With folders shown, a fetch that failed again is said above them, with Retry: beside the
    // list rather than in its header, which Tab never reached (Tab enters the list at its current
    // row and leaves it after the last).
    PagedListFooter {
        id: reloadError
        objectName: "foldersReloadError"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        failed: root._hasFolders && root.errorText.length > 0
        message: root.errorText
        onRetry: root.retry()
    }

    MorviSpinner {
        objectName: "foldersSpinner"
        anchors.centerIn: folderList
        visible: !root._hasFolders && root.loading && root.errorText.length === 0
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("Loading folders")
    }

    ErrorStateView {
        id: foldersError
        objectName: "foldersError"
        anchors.fill: folderList
        visible: !root._hasFolders && root.errorText.length > 0
        message: root.errorText
        onRetryAction: root.retry()
    }

    ContentUnavailableView {
        id: foldersEmpty
        objectName: "foldersEmpty"
        anchors.fill: folderList
        visible: !root._hasFolders && !root.loading && root.errorText.length === 0
        titleText: qsTr("No Folders")
        symbolName: "folder"
    }

    ListView {
        id: folderList
        objectName: "folderList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: reloadError.bottom
        anchors.bottom: buttonBar.top
        anchors.bottomMargin: 12
        clip: true
        visible: root._hasFolders
        model: root.folders
        keyNavigationEnabled: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: T.AbstractButton {
            id: row
            required property var modelData
            required property int index
            readonly property bool selected: modelData.id === selection.selectedFolderId
            readonly property string displayName: modelData.isDefault ? qsTr("Default Folder") : String(modelData.name)
            objectName: "folderRow_" + modelData.id
            width: ListView.view.width
            implicitHeight: 48
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.RadioButton
            Accessible.checkable: true
            Accessible.checked: selected
            Accessible.name: displayName
            // Qt Quick 6.4 shows the row as a push button whatever role it asks for: a reader
            // would never hear which folder is chosen.
            Component.onCompleted: AccessibleAnnouncer.describeChoice(row, AccessibleAnnouncer.Option, "selected")
            Accessible.onPressAction: selection.select(modelData.id) // qmllint disable unqualified
            // A screen reader offers Toggle first for a choice: it chooses as well.
            Accessible.onToggleAction: selection.select(modelData.id) // qmllint disable unqualified
            onClicked: selection.select(modelData.id) // qmllint disable unqualified
            Keys.onReturnPressed: selection.select(modelData.id) // qmllint disable unqualified
            Keys.onEnterPressed: selection.select(modelData.id) // qmllint disable unqualified
            onActiveFocusChanged: if (activeFocus) ListView.view.positionViewAtIndex(index, ListView.Contain)

            background: Rectangle {
                color: row.down || row.visualFocus ? MorviColors.systemGray6 : "transparent"
            }
            // Built beside the row and handed over: ids inside the deferred contentItem would
            // make it immediate anyway.
            contentItem: rowContent
            Item {
                id: rowContent
                SymbolIcon {
                    id: folderIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.modelData.isDefault ? "folder.fill" : "folder"
                    size: 18
                    color: MorviColors.dark ? MorviColors.accent : MorviColors.primary
                }
                Text {
                    anchors.left: folderIcon.right
                    anchors.leftMargin: 12
                    anchors.right: check.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: MorviTypography.body
                    color: MorviColors.label
                }
                SymbolIcon {
                    id: check
                    objectName: "selectedCheck"
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.selected
                    name: "checkmark"
                    size: 16
                    color: MorviColors.accent
                }
            }
        }
    }

    Row {
        id: buttonBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        height: 50
        spacing: 12
        readonly property real buttonWidth: root.isBookmarked ? (width - spacing) / 2 : width

        T.AbstractButton {
            id: removeButton
            objectName: "removeBookmarkButton"
            visible: root.isBookmarked
            width: buttonBar.buttonWidth
            height: 50
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Remove Bookmark")
            Accessible.onPressAction: root.remove()
            onClicked: root.remove()
            Keys.onReturnPressed: root.remove()
            Keys.onEnterPressed: root.remove()
            background: Rectangle {
                radius: 25
                color: Qt.rgba(MorviColors.error.r, MorviColors.error.g, MorviColors.error.b,
                               removeButton.down ? 0.2 : 0.12)
                border.width: removeButton.visualFocus ? 2 : 0
                border.color: MorviColors.error
            }
            contentItem: Text {
                text: qsTr("Remove Bookmark")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font: MorviTypography.styled(MorviTypography.Subheadline, Font.DemiBold)
                color: MorviColors.error
            }
        }

        MorviPrimaryButton {
            id: confirmButton
            objectName: "confirmButton"
            width: buttonBar.buttonWidth
            title: root.isBookmarked ? qsTr("Move") : qsTr("Save")
            enabled: selection.hasSelection
            onClicked: if (selection.hasSelection) root.save(selection.selectedFolderId)
        }
    }
}
