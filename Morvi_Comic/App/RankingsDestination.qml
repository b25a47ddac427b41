import QtQuick
import MorviComic
import MorviComic.Home

// The rankings as their destination page shows them; the view model lives with the router.
LeaderboardView {
    id: rankings
    required property DestinationPage page

    viewModel: rankings.page.router.leaderboardViewModel
    stack: rankings.page.stack
}
