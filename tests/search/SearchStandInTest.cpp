// Search and category browsing against the local stand-in over loopback: the query reaches the
// service exactly as typed (trimmed), facets follow, and a category's comics page to the end.

#include "Morvi_Comic/Search/CategoryBrowsing.h"
#include "Morvi_Comic/Search/SearchViewModel.h"

#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Networking/APIEndpoint.h"
#include "MorviKit/Networking/TokenProvider.h"
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/CategoryService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/SearchService.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace morvi;

namespace {

class StaticTokens final : public TokenProvider {
public:
    std::optional<QString> token;
    QCoro::Task<std::optional<QString>> accessToken() override
    {
        std::optional<QString> copy = token;
        co_return copy;
    }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

class SearchAgainstStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &nam, &tokens);
        APIEndpoint login = APIEndpoint::Login { QStringLiteral("reader"), QStringLiteral("password123") };
        tokens.token = test::await(client->request<LoginData>(std::move(login))).accessToken;
    }

    test::StandInService service { { QStringLiteral("--comics"), QStringLiteral("45"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    QNetworkAccessManager nam;
    StaticTokens tokens;
    std::shared_ptr<APIClient> client;
};

} // namespace

TEST_F(SearchAgainstStandIn, TheQueryArrivesIntactAndFacetsFollow)
{
    SearchViewModel model(std::make_shared<SearchService>(client));
    const QString typed = QStringLiteral("  a+b & c=d #1 ");
    model.updateDraftQuery(typed);
    test::await(model.submitSearch());
    EXPECT_NE(model.resultsState(), SearchViewModel::ResultsState::Error);

    const auto searches = service.lastRequests(5, QStringLiteral("search"));
    ASSERT_FALSE(searches.isEmpty());
    const QUrlQuery query(QUrl::fromEncoded(searches.last().target).query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), QStringLiteral("a+b & c=d #1"))
        << searches.last().target.toStdString();
    EXPECT_FALSE(service.lastRequests(5, QStringLiteral("searchFilters")).isEmpty());
}

TEST_F(SearchAgainstStandIn, ACategoryPagesToTheEnd)
{
    CategoryGridModel grid(std::make_shared<CategoryService>(client));
    test::await(grid.load());
    ASSERT_FALSE(grid.categories().isEmpty());
    Category chosen = grid.categories().first();

    auto ads = std::make_shared<AdService>(service.adHost(), &nam);
    CategoryComicListModel list(chosen, std::make_shared<ComicService>(client), ads);
    test::await(list.appear());
    ASSERT_GT(list.itemCount(), 0);
    for (int guard = 0; guard < 20 && list.hasMore(); ++guard)
        test::await(list.loadNextPage());
    EXPECT_FALSE(list.hasMore());
    EXPECT_FALSE(list.error());
    for (const Comic& comic : list.items())
        EXPECT_TRUE(comic.categories.contains(chosen.title)) << comic.id.toStdString();
    const auto first = service.lastRequests(200, QStringLiteral("comics")).first();
    const QUrlQuery query(QUrl::fromEncoded(first.target).query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("20"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sort")), QStringLiteral("updated"));
}
