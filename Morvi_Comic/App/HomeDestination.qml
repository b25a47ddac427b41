import QtQuick
import MorviComic
import MorviComic.Home

// The home feed as its destination page shows it; its view model lives with the router.
HomeView {
    id: home
    required property DestinationPage page

    viewModel: home.page.router.homeViewModel
    stack: home.page.stack
    showsProfileButton: home.page.router.opensProfile(home.page.tabIndex)
    showsRankings: home.page.router.showsRankings(home.page.tabIndex)
    avatarUrl: home.page.router.libraryScreens.currentUserAvatarUrl
    avatarPreviewData: home.page.router.libraryScreens.avatarPreviewData
    onProfileTapped: home.page.router.openProfile()
    onRankingsTapped: home.page.router.showRankings()
}
