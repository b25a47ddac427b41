import QtQuick
import QtQuick.Controls
import MorviComic.Common
import MorviComic.ComicLists

// The user's recommendations, page by page; opened from the home feed's rail.
ComicListPage {
    id: root
    objectName: "recommendationList"
    title: qsTr("For You")
    rows: RecommendationListModel { screenFactory: ScreenFactory }
    onComicChosen: (comicId) => ScreenFactory.push(root.stack, "comicDetail", { "comicId": comicId })
}
