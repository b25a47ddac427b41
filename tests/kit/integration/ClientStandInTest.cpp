// The API client against the real stand-in over HTTPS, as in production: every signed operation
// must pass the service's own signature check over exactly what went on the wire.

#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Records/ComicPages.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Episodes.h"
#include "support/Await.h"
#include "support/StandInService.h"
#include "support/StandInTls.h"

#include <gtest/gtest.h>

using namespace morvi;

namespace {

class StaticTokens final : public TokenProvider {
public:
    std::optional<QString> token;
    // A copy: GCC 12 moves from a member named directly in co_return.
    QCoro::Task<std::optional<QString>> accessToken() override { co_return std::optional<QString>(token); }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

class ClientAgainstStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        client = std::make_unique<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &nam, &tokens);
    }

    LoginData login()
    {
        return test::await(client->request<LoginData>(APIEndpoint::Login { QStringLiteral("reader"), QStringLiteral("password123") }));
    }

    test::StandInService service { test::StandInService::Transport::Tls,
        { QStringLiteral("--comics"), QStringLiteral("12"), QStringLiteral("--demo-user"), QStringLiteral("reader:password123") } };
    SecureNetworkAccessManager nam { test::standInTrust(service) };
    StaticTokens tokens;
    std::unique_ptr<APIClient> client;
};

TEST_F(ClientAgainstStandIn, SignedOperationsPassTheSignatureCheck)
{
    const LoginData session = login();
    tokens.token = session.accessToken;

    const ComicsListData comics = test::await(client->request<ComicsListData>(APIEndpoint::Comics { 5, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt }));
    ASSERT_FALSE(comics.comics.isEmpty());
    const ComicDetailData detail = test::await(client->request<ComicDetailData>(APIEndpoint::ComicDetail { comics.comics.first().id }));
    EXPECT_EQ(detail.comic.id, comics.comics.first().id);

    // Walk an episode's pages with page tokens: every page is signed with its token in the query.
    const EpisodesListData episodes = test::await(client->request<EpisodesListData>(
        APIEndpoint::Episodes { detail.comic.id, 5, std::nullopt, std::nullopt }));
    ASSERT_FALSE(episodes.episodes.isEmpty());
    std::optional<QString> pageToken;
    int pages = 0;
    do {
        const ComicPagesListData page = test::await(client->request<ComicPagesListData>(
            APIEndpoint::ComicPages { episodes.episodes.first().id, 2, pageToken }));
        pages += int(page.pages.size());
        pageToken = page.nextPageToken;
    } while (pageToken && pages < 400);
    EXPECT_GT(pages, 2);
    // One secure connection carried the whole session: one full handshake, none resumed.
    EXPECT_EQ(service.handshakeCount(QStringLiteral("api")), 1);
    EXPECT_EQ(service.handshakeCount(QStringLiteral("api"), true), 0);
}

TEST_F(ClientAgainstStandIn, InjectedFaultsMapToTheirErrors)
{
    tokens.token = login().accessToken;
    struct Case {
        int status;
        const char* body;
        APIError expected;
    };
    const Case cases[] = {
        { 500, "html", APIError::serverError() },
        { 429, "envelope", APIError::tooManyRequests() },
        { 400, "html", APIError::badRequest(QStringLiteral("Bad request")) },
        { 200, "nullData", APIError::decodingError(QStringLiteral("Response data is nil")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        test::StandInService::Fault fault;
        fault.status = c.status;
        fault.body = QString::fromLatin1(c.body);
        ASSERT_TRUE(service.injectFault(QStringLiteral("currentUser"), fault));
        EXPECT_EQ(test::errorOf<APIError>(client->request<EmptyData>(APIEndpoint::CurrentUser {})), c.expected);
    }
}

// A session of reading, one request after another on the shared manager, keeps its one connection:
// a single handshake, the sign-in's.
TEST_F(ClientAgainstStandIn, ASessionOfReadingKeepsOneConnection)
{
    tokens.token = login().accessToken;
    APIEndpoint::Comics firstComics;
    firstComics.pageSize = 3;
    const APIEndpoint list = firstComics;
    const ComicsListData comics = test::await(client->request<ComicsListData>(list));
    ASSERT_FALSE(comics.comics.isEmpty());
    const APIEndpoint detail = APIEndpoint::ComicDetail { comics.comics.first().id };
    (void)test::await(client->request<ComicDetailData>(detail));
    APIEndpoint::Episodes firstEpisodes;
    firstEpisodes.comicId = comics.comics.first().id;
    firstEpisodes.pageSize = 5;
    const APIEndpoint episodes = firstEpisodes;
    const EpisodesListData listed = test::await(client->request<EpisodesListData>(episodes));
    ASSERT_FALSE(listed.episodes.isEmpty());
    APIEndpoint::ComicPages firstPages;
    firstPages.episodeId = listed.episodes.first().id;
    firstPages.pageSize = 10;
    const APIEndpoint pages = firstPages;
    (void)test::await(client->request<ComicPagesListData>(pages));
    (void)test::await(client->request<ComicDetailData>(detail));
    EXPECT_EQ(service.handshakeCount(QStringLiteral("api")), 1) << "a request of the session opened a new connection";
    EXPECT_EQ(service.handshakeCount(QStringLiteral("api"), true), 0);
}

// Once the host's idle connections are gone (here dropped at once, as their time-out would), the
// next connection resumes the session of the last reply rather than making a full handshake.
TEST_F(ClientAgainstStandIn, ALaterConnectionResumesTheSession)
{
    tokens.token = login().accessToken;
    nam.clearConnectionCache();
    (void)test::await(client->request<EmptyData>(APIEndpoint::CurrentUser {}));
    EXPECT_EQ(service.handshakeCount(QStringLiteral("api")), 1);
    EXPECT_EQ(service.handshakeCount(QStringLiteral("api"), true), 1) << "the new connection made a full handshake";
}

} // namespace
