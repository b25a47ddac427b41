import QtQuick
import QtQuick.Controls
import MorviComic.Common
import MorviComic.ComicLists

// Every comic, most recently updated first, page by page; opened from the home feed's rail.
ComicListPage {
    id: root
    objectName: "latestComicsList"
    title: qsTr("Latest Updates")
    rows: LatestComicsListModel { screenFactory: ScreenFactory }
    onComicChosen: (comicId) => ScreenFactory.push(root.stack, "comicDetail", { "comicId": comicId })
}
