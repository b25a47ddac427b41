// Quitting the app, or closing its window, in the middle of an episode: the reader hears of it
// through the app's one scene-phase source, and the quit waits (within its bound) until the last
// page shown is kept on the device and at the service.

#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Reader/ReaderLauncher.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// The app as it ships, with its secure store and settings kept in memory.
MorviComicApp::Options inMemoryOptions()
{
    MorviComicApp::Options options;
    options.keychain = std::make_unique<InMemoryKeychainService>();
    options.userDefaults = std::make_unique<InMemoryUserDefaults>();
    return options;
}

TEST(QuitWhileReading, TheLastPageShownIsSavedOnTheDeviceAndAtTheServiceBeforeTheAppEnds)
{
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("4"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    MorviComicApp app(configurationFor(service), inMemoryOptions());
    DependencyContainer& container = app.container();
    await(container.authManager().login(QStringLiteral("reader"), QStringLiteral("password123"), true));

    std::optional<Episode> chosen;
    const ComicsListData comics = await(container.comicService()->listComics(4, std::nullopt, std::nullopt, std::nullopt));
    for (const Comic& comic : comics.comics) {
        const EpisodesListData found = await(container.episodeService()->listEpisodes(comic.id, 20, std::nullopt, std::nullopt));
        for (const Episode& episode : found.episodes) {
            if (episode.pagesCount >= 6) {
                chosen = episode;
                break;
            }
        }
        if (chosen)
            break;
    }
    ASSERT_TRUE(chosen);

    // The reader as every screen opens it, over the services the app gives its screens.
    const ReaderLauncher launcher(ReaderLauncher::servicesOf(app.screenFactory().services()));
    std::unique_ptr<ReaderViewModel> reader = launcher.makeViewModel(chosen->id, chosen->pagesCount, chosen->comicId);
    await(reader->load());
    ASSERT_TRUE(reader->hasReaderContext());
    for (int page = 0; page <= 4; ++page)
        reader->didViewPage(page); // saved at page 3 (index 2); index 4 is not a save point
    const QDeadlineTimer saved(10000);
    // Written a moment after the turn, then sent.
    const auto waiting = [&] {
        const auto kept = container.readingProgressStore().get(chosen->comicId);
        return !kept || kept->pendingUpload;
    };
    while (waiting() && !saved.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(container.readingProgressStore().get(chosen->comicId));
    ASSERT_EQ(container.readingProgressStore().get(chosen->comicId)->pageIndex, 2);
    ASSERT_TRUE(service.resetCounters());

    // The app quits while page 4 shows.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));

    const auto onDevice = container.readingProgressStore().get(chosen->comicId);
    ASSERT_TRUE(onDevice);
    EXPECT_EQ(onDevice->episodeId, chosen->id);
    EXPECT_EQ(onDevice->pageIndex, 4);
    // Already there when the quit's wait ended: nothing is awaited after it.
    const auto sent = service.lastRequests(10, QStringLiteral("upsertReadingHistory"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body).object().value(QStringLiteral("pageIndex")).toInt(), 4);
    EXPECT_FALSE(container.readingProgressStore().get(chosen->comicId)->pendingUpload);
    EXPECT_EQ(app.scenePhase().backgroundWorkInFlight(), 0);
}

// The window is closed (its close button) while page 4 shows: that page is kept on the device
// and reaches the service, as on a quit.
TEST(QuitWhileReading, ClosingTheWindowSavesTheLastPageShownOnTheDeviceAndAtTheService)
{
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("4"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    MorviComicApp app(configurationFor(service), inMemoryOptions());
    DependencyContainer& container = app.container();
    await(container.authManager().login(QStringLiteral("reader"), QStringLiteral("password123"), true));
    ASSERT_TRUE(app.load()) << qPrintable(app.errorString());
    QQuickWindow* window = app.window();
    ASSERT_TRUE(window);
    window->show();

    std::optional<Episode> chosen;
    const ComicsListData comics = await(container.comicService()->listComics(4, std::nullopt, std::nullopt, std::nullopt));
    for (const Comic& comic : comics.comics) {
        const EpisodesListData found = await(container.episodeService()->listEpisodes(comic.id, 20, std::nullopt, std::nullopt));
        for (const Episode& episode : found.episodes) {
            if (episode.pagesCount >= 6 && !chosen)
                chosen = episode;
        }
    }
    ASSERT_TRUE(chosen);

    const ReaderLauncher launcher(ReaderLauncher::servicesOf(app.screenFactory().services()));
    std::unique_ptr<ReaderViewModel> reader = launcher.makeViewModel(chosen->id, chosen->pagesCount, chosen->comicId);
    await(reader->load());
    ASSERT_TRUE(reader->hasReaderContext());
    for (int page = 0; page <= 4; ++page)
        reader->didViewPage(page); // saved at index 2; index 4 is not a save point
    const QDeadlineTimer saved(10000);
    // Written a moment after the turn, then sent.
    const auto waiting = [&] {
        const auto kept = container.readingProgressStore().get(chosen->comicId);
        return !kept || kept->pendingUpload;
    };
    while (waiting() && !saved.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(container.readingProgressStore().get(chosen->comicId));
    ASSERT_EQ(container.readingProgressStore().get(chosen->comicId)->pageIndex, 2);
    ASSERT_TRUE(service.resetCounters());

    window->close();
    const auto onDevice = container.readingProgressStore().get(chosen->comicId);
    ASSERT_TRUE(onDevice);
    EXPECT_EQ(onDevice->episodeId, chosen->id);
    EXPECT_EQ(onDevice->pageIndex, 4) << "kept the moment the window closed";
    EXPECT_TRUE(app.scenePhase().waitForBackgroundWork(std::chrono::milliseconds(10000)));
    const auto sent = service.lastRequests(10, QStringLiteral("upsertReadingHistory"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body).object().value(QStringLiteral("pageIndex")).toInt(), 4);
    EXPECT_FALSE(container.readingProgressStore().get(chosen->comicId)->pendingUpload);
}

// The reader is closed and the app quits while the service hangs: the reader goes at once, and
// quitting cancels what is on its way before anything those requests would come back to is freed.
// (Run under the sanitizer pass too, where a use after free is a report.)
TEST(QuitWhileReading, QuittingWhileTheServiceHangsCancelsWhatIsOnItsWayAndEndsCleanly)
{
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("4"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    auto app = std::make_unique<MorviComicApp>(configurationFor(service), inMemoryOptions());
    DependencyContainer& container = app->container();
    await(container.authManager().login(QStringLiteral("reader"), QStringLiteral("password123"), true));
    const ComicsListData comics = await(container.comicService()->listComics(4, std::nullopt, std::nullopt, std::nullopt));
    const EpisodesListData episodes = await(container.episodeService()->listEpisodes(comics.comics.first().id, 20, std::nullopt, std::nullopt));
    const Episode chosen = episodes.episodes.first();

    const ReaderLauncher launcher(ReaderLauncher::servicesOf(app->screenFactory().services()));
    std::unique_ptr<ReaderViewModel> reader = launcher.makeViewModel(chosen.id, chosen.pagesCount, chosen.comicId);
    await(reader->load());
    ASSERT_TRUE(reader->hasReaderContext());
    reader->didViewPage(1);

    StandInService::Fault hang;
    hang.delayMs = 120000;
    hang.times = 20;
    for (const char* route : { "upsertReadingHistory", "engagementEvents", "comicDetail", "episodes" })
        ASSERT_TRUE(service.injectFault(QString::fromLatin1(route), hang));

    // Escape in the reader: it hands its place and its events over and goes on the next turn.
    QSignalSpy closing(reader.get(), &ReaderViewModel::readyToDismiss);
    reader->requestDismiss();
    QCoreApplication::processEvents();
    ASSERT_EQ(closing.count(), 1) << "the reader waited for the service";
    reader->handleDisappear();
    reader.reset();
    // The comic page beneath reloads as the reader closes.
    auto reload = container.comicService()->getComic(chosen.comicId);
    const QDeadlineTimer sent(10000);
    while (container.requestsInFlight() < 3 && !sent.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_GE(container.requestsInFlight(), 3);

    app.reset(); // the window closed: the app ends with all of that still on its way
    EXPECT_TRUE(test::errorOf<APIError>(std::move(reload), 1000)) << "a request outlived the app unanswered";
}

} // namespace
