import QtQuick
import MorviComic
import MorviComic.Library

// The library as its destination page shows it, with a view model of its own.
LibraryView {
    id: library
    required property DestinationPage page

    objectName: "libraryView"
    screens: library.page.router.libraryScreens
    viewModel: library.page.router.libraryScreens.newLibraryViewModel(library)
    stack: library.page.stack
    opensProfile: library.page.router.opensProfile(library.page.tabIndex)
    onProfileTapped: library.page.router.openProfile()
}
