// The dependency container as the app builds it: the real client with the session as its token
// provider, one client shared by every service, against the local stand-in service.

#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/StandInService.h"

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
        AppConfiguration configuration = testConfiguration();
        configuration.apiBaseUrl = service.baseUrl();
        configuration.apiKey = service.apiKey();
        configuration.signingKey = service.signingKey();
        configuration.adHost = service.adHost();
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

} // namespace
