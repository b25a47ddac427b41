/*
 * Connects the dependency container to the screens. Two functions copy its services into the
 * bundles that the general screens and the library area are built with, and registerAppScreens
 * tells the factory which QML file stands behind each screen name. The bundles mix shared services
 * with plain pointers to objects the container hands out by reference, so those objects must
 * outlive every screen that uses a bundle. AppRouter calls libraryServicesOf while it is being
 * constructed.
 */
#include "Morvi_Comic/App/AppScreens.h"

#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/App/ComicShareLink.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Common/ScreenFactory.h"

#include <QList>
#include <QUrl>

#include <utility>

namespace morvi {

ScreenServices screenServicesOf(DependencyContainer& container)
{
    ScreenServices services;
    services.comicService = container.comicService();
    services.episodeService = container.episodeService();
    services.recommendationService = container.recommendationService();
    services.bookmarkService = container.bookmarkService();
    services.commentService = container.commentService();
    services.engagementTracker = &container.engagementTracker();
    services.progressStore = &container.readingProgressStore();
    services.readingHistoryService = container.readingHistoryService();
    services.progressUploader = container.progressUploader();
    services.outbox = container.outbox();
    services.adService = container.adService();
    services.userDefaults = &container.userDefaults();
    // The host is copied into the closure, so building a share link later does not go back to the
    // container.
    const QUrl shareHost = container.configuration().shareHost;
    services.comicShareUrl = [shareHost](const QString& reference) { return comicShareURL(reference, shareHost); };
    // The closure keeps the manager and not the id, so each call gives the user signed in at that
    // moment, even after a change of account. The manager must still exist when it is called.
    AuthManager* auth = &container.authManager();
    services.currentUserId = [auth] { return auth->currentUserId(); };
    return services;
}

LibraryScreens::Services libraryServicesOf(DependencyContainer& container)
{
    LibraryScreens::Services library;
    library.authManager = &container.authManager();
    library.defaults = &container.userDefaults();
    library.avatarProbe = &container.avatarProbe();
    library.userService = container.userService();
    library.bookmarkService = container.bookmarkService();
    library.readingHistoryService = container.readingHistoryService();
    library.adService = container.adService();
    library.readingProgressStore = &container.readingProgressStore();
    library.outbox = container.outbox();
#ifdef MORVI_VERSION_NAME
    // The macro has to expand to a quoted string, since QStringLiteral accepts only a literal; a
    // bare number would not compile. When the build does not define it, the field keeps its
    // default. The same holds for the build number below.
    library.version = QStringLiteral(MORVI_VERSION_NAME);
#endif
#ifdef MORVI_BUILD_NUMBER
    library.build = QStringLiteral(MORVI_BUILD_NUMBER);
#endif
    return library;
}

void registerAppScreens(ScreenFactory& factory)
{
    // One row per screen: its name and the file in its area's QML module, e.g.
    // { QStringLiteral("comicDetail"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml") }.
    const QList<std::pair<QString, QString>> screens {
        { QStringLiteral("history"), QStringLiteral("qrc:/qt/qml/MorviComic/Library/ReadingHistoryScreen.qml") },
        { QStringLiteral("categoryComics"), QStringLiteral("qrc:/qt/qml/MorviComic/Search/CategoryComicListView.qml") },
        { QStringLiteral("comicDetail"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailScreen.qml") },
        { QStringLiteral("linkedComic"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/LinkedComicScreen.qml") },
        { QStringLiteral("reader"), QStringLiteral("qrc:/qt/qml/MorviComic/Reader/ReaderScreen.qml") },
        { QStringLiteral("latestComics"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicLists/LatestComicsListView.qml") },
        { QStringLiteral("recommendations"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicLists/RecommendationListView.qml") },
        { QStringLiteral("comicFullList"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicLists/ComicFullListView.qml") },
        { QStringLiteral("filteredComics"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicLists/FilteredComicListView.qml") },
        { QStringLiteral("episodeList"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicLists/EpisodeFullListView.qml") },
        { QStringLiteral("knightComics"), QStringLiteral("qrc:/qt/qml/MorviComic/ComicLists/KnightComicsView.qml") },
        { QStringLiteral("commentList"), QStringLiteral("qrc:/qt/qml/MorviComic/Comments/CommentListScreen.qml") },
    };
    // Names and paths are plain strings that the compiler does not check against the QML modules,
    // so moving or renaming a screen's file means changing its row above as well.
    for (const auto& [name, url] : screens)
        factory.registerScreen(name, QUrl(url));
}

} // namespace morvi
