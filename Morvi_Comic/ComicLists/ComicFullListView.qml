import QtQuick
import QtQuick.Controls
import MorviComic.Common
import MorviComic.ComicLists

// A list whose comics, paging and taps belong to the caller (the comic page's similar comics):
//     { title, comics: [{ comicId, title, authors, thumbnailUrl, … }], hasMore, onSelect(comicId),
//       loadMore() }
// Without onSelect a tap opens the comic page. loadMore is asked once the last row shows while
// hasMore; the caller then hands over the longer list (or calls nothing and hasMore turns false).
ComicListPage {
    id: root
    objectName: "comicFullList"
    property var comics: []
    property bool hasMore: false
    property var onSelect: null
    property var loadMore: null

    refreshable: false
    overlaySpinner: false
    rows: ComicFullListModel {
        screenFactory: ScreenFactory
        comics: root.comics
        callerHasMore: root.hasMore
        onLoadMoreRequested: {
            if (typeof root.loadMore === "function")
                // QML in Qt 6.4 has no function-typed property: qmllint cannot know this holds the
                // caller's function (a typeof check guards the call).
                root.loadMore() // qmllint disable
            else
                finishLoadingMore()
        }
    }
    onComicChosen: (comicId) => {
        if (typeof root.onSelect === "function")
            // No function-typed property in QML: the linter cannot know this holds the caller's
            // function (a typeof check guards the call).
            root.onSelect(comicId) // qmllint disable
        else
            ScreenFactory.push(root.stack, "comicDetail", { "comicId": comicId })
    }
}
