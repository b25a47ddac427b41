// The dependency container as the app builds it: the real client with the session as its token
// provider, one client shared by every service, against the local stand-in service.

#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

const QString kUser = QStringLiteral("reader");
const QString kPassword = QStringLiteral("password123");

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        const AppConfiguration configuration = configurationFor(service);
        DependencyContainer::Overrides overrides;
        overrides.keychain = std::make_unique<InMemoryKeychainService>();
        container = std::make_unique<DependencyContainer>(configuration, defaults, std::move(overrides));
    }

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

    ASSERT_TRUE(service.setAccessTokenLifetime(1));
    await(container->authManager().login(kUser, kPassword, true));
    ASSERT_TRUE(service.setAccessTokenLifetime(900));
    ASSERT_TRUE(service.advanceClock(5000)); // the access token has expired
    ASSERT_TRUE(service.resetCounters());

    // One service meets the 401: the session refreshes and the call is sent again.
    EXPECT_EQ(await(container->userService()->getCurrentUser()).username, kUser);
    EXPECT_EQ(service.requestCount(QStringLiteral("refreshToken")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("currentUser")), 2);
    EXPECT_EQ(service.rejectionCount(QStringLiteral("token")), 1);

    // Another service's next call already carries the new token.
    EXPECT_FALSE(await(container->comicService()->listComics(2, std::nullopt, std::nullopt, std::nullopt)).comics.isEmpty());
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
    ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), 503, 4));
    await(container->authManager().refreshIfNeeded());
    ASSERT_EQ(container->authManager().stateKind(), AuthState::Kind::Unauthenticated);
    EXPECT_EQ(container->engagementTracker().pendingEventCount(), 1) << "the same reader may well come back";

    ASSERT_TRUE(service.clearFaults());
    await(container->authManager().login(kUser, kPassword, true));
    EXPECT_EQ(container->engagementTracker().pendingEventCount(), 1);
}

TEST_F(ContainerTest, PushedScreensGetTheContainersServicesAndEveryRegisteredScreenExists)
{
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
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << name.toStdString() << " " << url.toString().toStdString();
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
    shell.keychain->setItem(AuthManager::accessTokenKey, tokens->accessToken.toUtf8());
    shell.keychain->setItem(AuthManager::refreshTokenKey, tokens->refreshToken.toUtf8());
    shell.root->start();
    const QDeadlineTimer deadline(10000);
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
    ASSERT_EQ(checks.size(), 1);
    const QUrlQuery query(QUrl(QString::fromLatin1(checks.first().target)).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("appCode")), QStringLiteral("morvicomic_ios_app"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("ios"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("buildNumber")), QStringLiteral("42"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("versionName")), QStringLiteral("1.4.0"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("deviceIdHash")).size(), 64);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("channel")), QStringLiteral("stable"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("locale")), QStringLiteral("en"));
}

} // namespace
