// The dependency container as the app builds it: the real client with the session as its token
// provider, one client shared by every service, against the local stand-in service.

#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Stores/ProgressUploader.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/Reader/ReaderLauncher.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

const QString kUser = QStringLiteral("reader");
const QString kPassword = QStringLiteral("password123");

// Every test gets its own service, settings and container, so nothing one test stores or counts
// reaches the next. A fatal failure in SetUp keeps the test body from running, so the bodies use
// the container without checking it.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        const AppConfiguration configuration = configurationFor(service);
        DependencyContainer::Overrides overrides;
        // The session's tokens go to a keychain held in memory, which the container takes over by
        // move; it has to be in the overrides before the container is built.
        overrides.keychain = std::make_unique<InMemoryKeychainService>();
        container = std::make_unique<DependencyContainer>(configuration, defaults, std::move(overrides));
    }

    // Members are destroyed in reverse order of declaration: the container goes first, while the
    // settings and the service it was built on still exist. Keep it declared last.
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("4"), QStringLiteral("--demo-user"),
        kUser + QLatin1Char(':') + kPassword } };
    InMemoryUserDefaults defaults;
    std::unique_ptr<DependencyContainer> container;
};

TEST_F(ContainerTest, ARefusedTokenIsRefreshedThroughTheSessionOnceAndEveryServiceUsesTheNewOne)
{
    ASSERT_NE(container->realApiClient(), nullptr);
    EXPECT_EQ(container->realApiClient()->tokenProvider(), &container->authManager())
        << "the session is the client's token provider before any request";

    // The short lifetime applies to the token handed out by the login alone. It is raised to 900
    // before the clock jumps, so the login's token is long expired after 5000 while the one from
    // the refresh is good for the calls that follow.
    ASSERT_TRUE(service.setAccessTokenLifetime(1));
    await(container->authManager().login(kUser, kPassword, true));
    ASSERT_TRUE(service.setAccessTokenLifetime(900));
    ASSERT_TRUE(service.advanceClock(5000)); // the access token has expired
    // The login made requests of its own; clearing the counts here lets the numbers below stand
    // for the two service calls alone.
    ASSERT_TRUE(service.resetCounters());

    // One service meets the 401: the session refreshes and the call is sent again.
    EXPECT_EQ(await(container->userService()->getCurrentUser()).username, kUser);
    EXPECT_EQ(service.requestCount(QStringLiteral("refreshToken")), 1);
    // Two requests for one call: the first is refused with the expired token, the second is the
    // same call sent again after the refresh.
    EXPECT_EQ(service.requestCount(QStringLiteral("currentUser")), 2);
    EXPECT_EQ(service.rejectionCount(QStringLiteral("token")), 1);

    // Another service's next call already carries the new token.
    EXPECT_FALSE(await(container->comicService()->listComics(2, std::nullopt, std::nullopt, std::nullopt)).comics.isEmpty());
    // A single request means the call was accepted the first time. The refresh and rejection
    // counts run on from the reset, so their staying at 1 shows that this call added none.
    EXPECT_EQ(service.requestCount(QStringLiteral("comics")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("refreshToken")), 1);
    EXPECT_EQ(service.rejectionCount(QStringLiteral("token")), 1);
}

TEST_F(ContainerTest, SigningOutDropsTheReadingEventsOfTheSession)
{
    await(container->authManager().login(kUser, kPassword, true));
    EngagementEvent event;
    event.eventId = QStringLiteral("E1");
    event.sessionId = QStringLiteral("S1");
    event.comicId = QStringLiteral("c1");
    event.episodeId = QStringLiteral("e1");
    container->engagementTracker().enqueue(event);
    // Without this check the zero after the logout could also mean that the event was never
    // queued.
    ASSERT_EQ(container->engagementTracker().pendingEventCount(), 1);

    await(container->authManager().logout());
    EXPECT_EQ(container->engagementTracker().pendingEventCount(), 0)
        << "nothing one reader read is sent with the next reader's token";
}

TEST_F(ContainerTest, AnOutageKeepsTheReadingEventsForTheSameReader)
{
    await(container->authManager().login(kUser, kPassword, true));
    EngagementEvent event;
    event.eventId = QStringLiteral("E1");
    event.sessionId = QStringLiteral("S1");
    event.comicId = QStringLiteral("c1");
    event.episodeId = QStringLiteral("e1");
    container->engagementTracker().enqueue(event);

    // The app comes to the front while the service is down: signed out for now, tokens kept.
    ASSERT_TRUE(service.injectFault(QStringLiteral("currentUser"), 503, 4));
    // The profile call and the token refresh both fail, so refreshIfNeeded cannot get the session
    // back by either and ends unauthenticated. Unlike the logout in the test before, that must
    // leave the queue alone.
    ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), 503, 4));
    await(container->authManager().refreshIfNeeded());
    ASSERT_EQ(container->authManager().stateKind(), AuthState::Kind::Unauthenticated);
    EXPECT_EQ(container->engagementTracker().pendingEventCount(), 1) << "the same reader may well come back";

    // Each fault was set for four requests and may have some left, which could spoil the login or
    // what follows it.
    ASSERT_TRUE(service.clearFaults());
    await(container->authManager().login(kUser, kPassword, true));
    EXPECT_EQ(container->engagementTracker().pendingEventCount(), 1);
}

TEST_F(ContainerTest, PushedScreensGetTheContainersServicesAndEveryRegisteredScreenExists)
{
    // The comparisons below are by pointer: a screen has to get the very objects the container
    // owns, not others of the same type, or it would miss the shared session, queue and positions.
    const ScreenServices services = screenServicesOf(*container);
    EXPECT_EQ(services.comicService, container->comicService());
    EXPECT_EQ(services.episodeService, container->episodeService());
    EXPECT_EQ(services.recommendationService, container->recommendationService());
    EXPECT_EQ(services.bookmarkService, container->bookmarkService());
    EXPECT_EQ(services.commentService, container->commentService());
    EXPECT_EQ(services.engagementTracker, &container->engagementTracker());
    EXPECT_EQ(services.progressStore, &container->readingProgressStore());
    EXPECT_EQ(services.readingHistoryService, container->readingHistoryService());

    ScreenFactory factory(services);
    registerAppScreens(factory);
    for (const QString& name : factory.names()) {
        const QUrl url = factory.url(name);
        EXPECT_EQ(url.scheme(), QStringLiteral("qrc")) << name.toStdString();
        // QFile reads resources under ":/" and not "qrc:/", so the path is put behind a colon:
        // qrc:/a/B.qml has the path /a/B.qml and is looked up as :/a/B.qml.
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << name.toStdString() << " " << url.toString().toStdString();
    }
}

// Quitting while the service hangs: every request on its way is cancelled and its continuation
// runs to its end while what it uses (the tracker, the stores) is still there; nothing waits for
// the service.
TEST_F(ContainerTest, TearingDownOnAHungServiceEndsEveryRequestWhileItsServicesAreAlive)
{
    await(container->authManager().login(kUser, kPassword, true));
    StandInService::Fault hang;
    // The delay is far longer than the ten seconds the test waits at most, so no answer can come
    // in time and the requests end through the teardown. Ten times is more than the three requests
    // made here.
    hang.delayMs = 60000;
    hang.times = 10;
    ASSERT_TRUE(service.injectFault(QStringLiteral("upsertReadingHistory"), hang));
    ASSERT_TRUE(service.injectFault(QStringLiteral("engagementEvents"), hang));

    // Filled in by the coroutine and read by the test. It lives on the test's stack and the
    // coroutine holds a reference to it, so the coroutine has to finish before the test returns.
    struct Seen {
        bool resumed = false;
        bool trackerAlive = false;
        bool failed = false;
    } seen;
    // A QPointer turns null when its object is destroyed, so the continuation can ask whether the
    // tracker still exists without touching freed memory.
    QPointer<EngagementTracker> tracker = &container->engagementTracker();
    // What the coroutine needs comes in as parameters, which are copied into its frame, and not as
    // captures, which stay in the lambda object. The shared pointer keeps the history service
    // alive while the call is suspended; seen alone is a reference.
    auto waitOnTheService = [](std::shared_ptr<ReadingHistoryServiceProtocol> history, QPointer<EngagementTracker> tracker,
                                Seen& seen) -> QCoro::Task<> {
        UpsertReadingHistoryPayload payload;
        payload.episodeId = QStringLiteral("e1");
        payload.pageIndex = 3;
        payload.totalPages = 10;
        try {
            auto request = history->upsertReadingHistory(QStringLiteral("c1"), payload);
            (void)co_await std::move(request);
        } catch (const APIError&) {
            // A cancelled request has to come back as an APIError. Any other exception would leave
            // the coroutine before resumed is set, and the test would report that.
            seen.failed = true;
        }
        seen.resumed = true;
        seen.trackerAlive = !tracker.isNull();
    };
    // A QCoro task starts at once, so this runs up to its co_await and the request is the first of
    // the three counted below.
    auto waiting = waitOnTheService(container->readingHistoryService(), tracker, seen);

    // A reader's last position and its events, handed over as it closes.
    ReadingProgressStore::Progress last { QStringLiteral("c2"), QStringLiteral("e2"), 2, QStringLiteral("Two"), 5, 10,
        1e9, true };
    // Saved as still to be uploaded before it is sent, so the device has the position whatever
    // becomes of the request.
    container->readingProgressStore().save(last);
    (void)container->progressUploader()->send(container->readingProgressStore(), last);
    EngagementEvent event;
    event.eventId = QStringLiteral("E1");
    event.sessionId = QStringLiteral("S1");
    event.comicId = QStringLiteral("c2");
    event.episodeId = QStringLiteral("e2");
    container->engagementTracker().enqueue(event);
    (void)container->engagementTracker().endSession();
    const QDeadlineTimer sent(10000);
    // Waits for three requests: the history call above, the reader's last position and the
    // engagement events. They may start from the event loop, so it is kept turning, with a
    // deadline so that a missing request fails the check below and does not hang the test.
    while (container->requestsInFlight() < 3 && !sent.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(container->requestsInFlight(), 3);

    // Taken now because the container is gone by the time the positions are read back, and they
    // are filed under this id.
    const QString account = container->authManager().currentUserId();
    container->shutDown();
    // Has to be read between shutDown and reset, while the container still exists. Checking
    // resumed here as well shows that the continuation ran during shutDown and not later in the
    // destructor.
    EXPECT_EQ(container->continuationsLeftAtShutDown(), 0) << "the teardown ended with continuations still to run";
    EXPECT_TRUE(seen.resumed) << "the teardown ended before the continuation ran";
    container.reset();
    EXPECT_TRUE(seen.resumed);
    EXPECT_TRUE(seen.failed);
    EXPECT_TRUE(seen.trackerAlive) << "a continuation ran after what it uses was freed";
    // A new store over the same settings and account reads what was really written there,
    // independent of the container that was just destroyed.
    const auto kept = ReadingProgressStore(defaults, account).get(QStringLiteral("c2"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->pendingUpload) << "the unanswered position stays on the device, to be sent again";
}

// Two readers on one device: what the first read (and could not send) is never shown to, resumed
// by or sent under the second; it waits for the first reader's own next session.
TEST_F(ContainerTest, ReadingPositionsBelongToTheAccountThatReadThem)
{
    // Until the positions handed over have had their answers.
    const auto settleSends = [&] {
        // Running out of time is not a failure here; the wait just ends, and the checks after each
        // call show what did not arrive.
        const QDeadlineTimer settled(10000);
        while (container->progressUploader()->sendsOnTheWay() > 0 && !settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    ASSERT_TRUE(service.createUser(QStringLiteral("second"), QStringLiteral("password456")));
    await(container->authManager().login(kUser, kPassword, true));
    const EpisodesListData episodes = await(container->episodeService()->listEpisodes(
        await(container->comicService()->listComics(4, std::nullopt, std::nullopt, std::nullopt)).comics.first().id, 20,
        std::nullopt, std::nullopt));
    // Takes the first episode with at least ten pages. The reader stops at index 8, and with ten
    // pages the last index is 9, so it stops short of the end.
    std::optional<Episode> chosen;
    for (const Episode& episode : episodes.episodes) {
        if (episode.pagesCount >= 10 && !chosen)
            chosen = episode;
    }
    ASSERT_TRUE(chosen);

    // The first reader reads to page 9 while the service refuses every save.
    ASSERT_TRUE(service.injectFault(QStringLiteral("upsertReadingHistory"), 500, 20));
    // One launcher is used under both accounts, so the page a reader opens at has to follow
    // whoever is signed in then, not who was signed in when the launcher was made.
    const ReaderLauncher launcher(ReaderLauncher::servicesOf(screenServicesOf(*container)));
    {
        std::unique_ptr<ReaderViewModel> reader = launcher.makeViewModel(chosen->id, chosen->pagesCount, chosen->comicId);
        await(reader->load());
        ASSERT_TRUE(reader->hasReaderContext());
        // Page indexes start at 0, so the loop ends on index 8, which is the ninth page.
        for (int page = 0; page <= 8; ++page)
            reader->didViewPage(page);
        reader->requestDismiss();
        reader->handleDisappear();
    }
    // The refused sends have to be over before the flag is read, or it could be set merely because
    // no answer had come yet.
    settleSends();
    ASSERT_TRUE(container->readingProgressStore().get(chosen->comicId)->pendingUpload);
    await(container->authManager().logout());
    // Cleared after the logout, so the first reader's position gets no chance to be accepted while
    // that session is still open.
    ASSERT_TRUE(service.clearFaults());
    ASSERT_TRUE(service.resetCounters());

    await(container->authManager().login(QStringLiteral("second"), QStringLiteral("password456"), true));
    EXPECT_EQ(container->readingProgressStore().get(chosen->comicId), std::nullopt);
    EXPECT_TRUE(container->readingProgressStore().readEpisodeIDs(chosen->comicId).isEmpty());
    {
        std::unique_ptr<ReaderViewModel> reader = launcher.makeViewModel(chosen->id, chosen->pagesCount, chosen->comicId);
        await(reader->load());
        EXPECT_EQ(reader->currentPageIndex(), 0) << "resumed at the other reader's page";
        reader->handleDisappear();
    }
    // The sends have to finish before the service's list of requests is read, or a late one would
    // escape the loop below.
    settleSends();
    // The second reader's own first page is theirs to keep; the first reader's page 9 is not.
    for (const auto& upsert : service.lastRequests(10, QStringLiteral("upsertReadingHistory")))
        EXPECT_EQ(QJsonDocument::fromJson(upsert.body).object().value(QStringLiteral("pageIndex")).toInt(), 0)
            << "sent under the second reader's token";
    await(container->authManager().logout());
    ASSERT_TRUE(service.resetCounters());

    // The first reader comes back: the place is theirs again, and goes to the service now.
    await(container->authManager().login(kUser, kPassword, true));
    // The position went unseen through the second reader's session but was not deleted; signing in
    // to its own account brings it back.
    ASSERT_TRUE(container->readingProgressStore().get(chosen->comicId));
    EXPECT_EQ(container->readingProgressStore().get(chosen->comicId)->pageIndex, 8);
    {
        std::unique_ptr<ReaderViewModel> reader = launcher.makeViewModel(chosen->id, chosen->pagesCount, chosen->comicId);
        await(reader->load());
        EXPECT_EQ(reader->currentPageIndex(), 8);
        reader->handleDisappear();
    }
    // The position may go out at the login or when the reader closes, so the number of requests is
    // left open; each of them has to carry index 8.
    settleSends();
    const auto upserts = service.lastRequests(10, QStringLiteral("upsertReadingHistory"));
    // The loop below would pass on an empty list, so it is first made sure that there is something
    // to check.
    ASSERT_FALSE(upserts.isEmpty()) << "the first reader's place never reached the service";
    for (const auto& upsert : upserts)
        EXPECT_EQ(QJsonDocument::fromJson(upsert.body).object().value(QStringLiteral("pageIndex")).toInt(), 8);
    EXPECT_FALSE(container->readingProgressStore().get(chosen->comicId)->pendingUpload);
}

TEST_F(ContainerTest, AnUnsentPositionGoesToTheServiceWhenItsAccountSignsInWithNoScreenOpen)
{
    // This first session serves to learn the account's id and a real comic and episode, so that
    // the service can accept the position made up below.
    await(container->authManager().login(kUser, kPassword, true));
    const QString account = container->authManager().currentUserId();
    const Comic comic = await(container->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt)).comics.first();
    const Episode episode = await(container->episodeService()->listEpisodes(comic.id, 1, std::nullopt, std::nullopt)).episodes.first();
    await(container->authManager().logout());

    // Left on the device, unsent, by an earlier run of this account.
    ReadingProgressStore left(defaults, account);
    // Written after the logout through a second store over the same settings, so nothing is signed
    // in to send it. Page index 2 is the value looked for at the end, and the last field marks it
    // as unsent.
    left.save({ comic.id, episode.id, episode.order, episode.title, 2, episode.pagesCount,
        ReadingProgressStore::timestampFrom(QDateTime::currentDateTimeUtc()), true });
    // From here on the login is the only thing the test does before it counts, so the one upsert
    // expected below can come from nothing else.
    ASSERT_TRUE(service.resetCounters());

    await(container->authManager().login(kUser, kPassword, true));
    const QDeadlineTimer deadline(10000);
    // The upload is marked as done through the container's own store; this store sees the change
    // because both work on the same settings.
    while (left.get(comic.id)->pendingUpload && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(left.get(comic.id)->pendingUpload);
    EXPECT_EQ(service.requestCount(QStringLiteral("upsertReadingHistory")), 1);
    EXPECT_EQ(await(container->readingHistoryService()->getReadingHistory(comic.id)).pageIndex, 2);
}

// Positions kept before they belonged to an account: the session restored at start is the one they
// were read in and takes them; a fresh sign-in may be someone else, and they go.
TEST(ContainerUnownedPositions, GoToTheRestoredSessionOrAreDroppedOnAFreshSignIn)
{
    // Both cases start from the same leftovers, with a new service, settings and container each;
    // they differ in how the session comes about.
    for (const bool restored : { true, false }) {
        SCOPED_TRACE(restored ? "restored session" : "fresh sign-in");
        StandInService service { { QStringLiteral("--comics"), QStringLiteral("2"), QStringLiteral("--demo-user"),
            kUser + QLatin1Char(':') + kPassword } };
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        InMemoryUserDefaults defaults;
        ReadingProgressStore::Progress old { QStringLiteral("c1"), QStringLiteral("e1"), 1, QStringLiteral("One"), 4, 10,
            5, true };
        // Written straight into the settings under keys that name the comic but no account, since
        // a store made for an account would file them under it.
        defaults.setValue(QStringLiteral("reading_progress_c1"), *ReadingProgressStore::encode(old));
        defaults.setValue(QStringLiteral("read_episodes_c1"), QByteArray("[\"e1\"]"));

        DependencyContainer::Overrides overrides;
        auto keychain = std::make_unique<InMemoryKeychainService>();
        // A restored session needs tokens this service issued, put into the keychain before the
        // container is built and bootstrap looks for them. In the other case the keychain stays
        // empty and the session comes from a login.
        if (restored) {
            const std::optional<StandInService::Tokens> tokens = service.issueTokens(kUser);
            ASSERT_TRUE(tokens);
            keychain->setItem(AuthManager::accessTokenKey, tokens->accessToken.toUtf8());
            keychain->setItem(AuthManager::refreshTokenKey, tokens->refreshToken.toUtf8());
        }
        overrides.keychain = std::move(keychain);
        DependencyContainer container(configurationFor(service), defaults, std::move(overrides));
        if (restored)
            await(container.authManager().bootstrap());
        else
            await(container.authManager().login(kUser, kPassword, true));
        ASSERT_TRUE(container.authManager().isAuthenticated());

        // Holds in both cases: the leftovers are either moved to the account or deleted, so no
        // later account can find them.
        EXPECT_FALSE(ReadingProgressStore::hasUnowned(defaults));
        // The case itself is the expected value: with a restored session the position is there,
        // after a fresh sign-in it is not. The list of read episodes has to go the same way.
        EXPECT_EQ(container.readingProgressStore().get(QStringLiteral("c1")).has_value(), restored);
        EXPECT_EQ(container.readingProgressStore().isEpisodeRead(QStringLiteral("c1"), QStringLiteral("e1")), restored);
    }
}

TEST(ShellAgainstTheService, AStoredSessionOpensTheMainInterfaceAndTheServicesOptionalUpdateIsOffered)
{
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("4"), QStringLiteral("--demo-user"),
        kUser + QLatin1Char(':') + kPassword, QStringLiteral("--app-update"), QStringLiteral("optional") } };
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const std::optional<StandInService::Tokens> tokens = service.issueTokens(kUser);
    ASSERT_TRUE(tokens);

    Shell shell(false, configurationFor(service), false);
    // The tokens have to be in place before start, which is where the shell looks for a stored
    // session; without them there would be none to open the main interface with.
    shell.keychain->setItem(AuthManager::accessTokenKey, tokens->accessToken.toUtf8());
    shell.keychain->setItem(AuthManager::refreshTokenKey, tokens->refreshToken.toUtf8());
    shell.root->start();
    const QDeadlineTimer deadline(10000);
    // The update offer depends on an answer from the service, so the event loop is kept turning
    // until it shows or ten seconds have passed; the check after the loop tells the two apart.
    while (!shell.root->showOptionalUpdate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(shell.root->showOptionalUpdate());
    EXPECT_EQ(shell.root->content(), RootViewModel::Content::Main);
    EXPECT_EQ(shell.auth().currentUserUsername(), kUser);
    EXPECT_EQ(shell.root->updateVersionText(), QStringLiteral("4.2.0"));
    EXPECT_TRUE(shell.root->updateHasReleaseNotes());
    EXPECT_TRUE(shell.root->updateCanUpdate());

    // What the check sent, as the service received it.
    const auto checks = service.lastRequests(5, QStringLiteral("checkAppUpdate"));
    // Up to five requests are asked for, so getting exactly one shows that starting the app checks
    // for an update once.
    ASSERT_EQ(checks.size(), 1);
    // The recorded target is a path with its query; QUrl splits the query off so that each
    // parameter can be looked up by name, whatever their order.
    const QUrlQuery query(QUrl(QString::fromLatin1(checks.first().target)).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("appCode")), QStringLiteral("morvicomic_ios_app"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("ios"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("buildNumber")), QStringLiteral("42"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("versionName")), QStringLiteral("1.4.0"));
    // The hash differs between devices, so its length is checked and not its value.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("deviceIdHash")).size(), 64);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("channel")), QStringLiteral("stable"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("locale")), QStringLiteral("en"));
}

} // namespace
