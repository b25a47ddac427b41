import QtQuick
import QtQuick.Controls
import MorviComic.Common
import MorviComic.ComicLists

// The comics of one author, translation team or tag ({ filterType: "author" | "team" | "tag",
// value }), in the order picked from the menu. The title is the name itself, as typed.
ComicListPage {
    id: root
    objectName: "filteredComicList"
    property string filterType: ""
    property string value: ""

    title: root.value
    sortable: true
    rows: FilteredComicListModel {
        screenFactory: ScreenFactory
        filterType: root.filterType
        value: root.value
    }
    onComicChosen: (comicId) => ScreenFactory.push(root.stack, "comicDetail", { "comicId": comicId })
}
