import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.ComicDetail

// The page of a comic link in a comment as the screen factory opens it ("linkedComic" with
// { comicReference }). A focus scope, so that keys (Escape) reach the page inside.
FocusScope {
    id: screen
    required property string comicReference
    /// The stack this screen is on, given by the screen factory.
    property T.StackView stack: null

    objectName: "linkedComicScreen"
    StackView.onActivated: if (page.item) (page.item as LinkedComicDetailView).appearedAgain()

    Loader {
        id: page
        anchors.fill: parent
        focus: true
    }
    Component.onCompleted: {
        const resolver = ComicDetailPages.createResolver(screen.comicReference, page)
        if (resolver)
            page.setSource(Qt.resolvedUrl("LinkedComicDetailView.qml"),
                           { "resolver": resolver, "stack": screen.stack, "stackPage": screen, "focus": true })
    }
}
