import QtQuick
import MorviComic
import MorviComic.Search

// The search as its destination page shows it.
SearchView {
    id: search
    required property DestinationPage page

    objectName: "searchView"
    viewModel: search.page.router.searchViewModel
    stack: search.page.stack
    categoryGrid: search.page.router.categoryGrid
    regularWidth: search.page.router.splitLayout
    showsProfileButton: search.page.router.opensProfile(search.page.tabIndex)
    avatarUrl: search.page.router.libraryScreens.currentUserAvatarUrl
    avatarPreviewData: search.page.router.libraryScreens.avatarPreviewData
    onProfileTapped: search.page.router.openProfile()
}
