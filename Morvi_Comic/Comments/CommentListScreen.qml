import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.Comments

// The comments screen as the screen factory opens it ("commentList" with { comicId }): a new view
// model over the app's comment service; without one (or without a comic) the page is empty.
Item {
    id: screen
    required property string comicId
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null

    objectName: "commentListScreen"

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }
    Loader {
        id: page
        anchors.fill: parent
        focus: true
    }
    Keys.onEscapePressed: if (screen.stack) screen.stack.pop()
    Component.onCompleted: {
        const viewModel = CommentScreens.createViewModel(screen.comicId, page)
        if (viewModel)
            page.setSource(Qt.resolvedUrl("CommentListView.qml"),
                           { "viewModel": viewModel, "stack": screen.stack })
    }
}
