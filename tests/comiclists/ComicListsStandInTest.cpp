// Every list of the area against the local stand-in over loopback, paged to its end: what it
// asks for on the wire, and that the rows it ends with are the ones it asked for.

#include "Morvi_Comic/ComicLists/ComicListModels.h"
#include "Morvi_Comic/ComicLists/EpisodeFullListModel.h"
#include "Morvi_Comic/ComicLists/KnightComicsViewModel.h"

#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Networking/APIEndpoint.h"
#include "MorviKit/Networking/TokenProvider.h"
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace morvi;

namespace {

// Hands out whatever token the fixture stores in it and answers every refresh with false, so a
// test runs on the one token that login gave it. Until one is stored, accessToken yields nullopt.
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

class ComicListsAgainstStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the service.
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &nam, &tokens);
        APIEndpoint login = APIEndpoint::Login { QStringLiteral("reader"), QStringLiteral("password123") };
        // Login goes out while the provider is still empty. The client holds a pointer to this
        // provider, so storing the token here is enough for later requests and the client need not
        // be rebuilt.
        tokens.token = test::await(client->request<LoginData>(std::move(login))).accessToken;
        screen.comicService = std::make_shared<ComicService>(client);
        screen.episodeService = std::make_shared<EpisodeService>(client);
        screen.recommendationService = std::make_shared<RecommendationService>(client);
        screen.adService = std::make_shared<AdService>(service.adHost(), &nam);
        screen.userDefaults = &defaults;
    }

    /// Shows the list, then follows its last row until the service has no further page.
    template <typename Model, typename Appear>
    void pageToTheEnd(Model& model, Appear appear)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        test::await(appear());
        ASSERT_GT(model.itemCount(), 0);
        // The guard caps the follow-up pages at 30, so a list that keeps promising more cannot
        // loop forever.
        for (int guard = 0; guard < 30 && model.hasMore(); ++guard) {
            const int before = model.itemCount();
            // Rows include ad rows while itemCount counts comics or episodes alone, so the last
            // row has to be taken from rowCount.
            model.rowAppeared(model.rowCount() - 1);
            // Loading has to be flagged before rowAppeared returns; otherwise the wait below would
            // end at once with nothing fetched.
            ASSERT_TRUE(model.isLoadingMore());
            QDeadlineTimer deadline(10000);
            while (model.isLoadingMore() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            const bool arrived = !model.isLoadingMore();
            ASSERT_TRUE(arrived);
            // Each further page must add items: one that comes back empty or replaces the list
            // without growing it fails here.
            ASSERT_GT(model.itemCount(), before);
        }
        // Tells a list that really ended from a loop that stopped because the guard ran out.
        EXPECT_FALSE(model.hasMore());
        EXPECT_FALSE(model.error());
    }

    QUrlQuery firstQuery(const QString& route)
    {
        const auto requests = service.lastRequests(200, route);
        // With no logged request the query is empty, so a caller's comparison with an expected
        // value fails instead of first() being called on an empty list.
        if (requests.isEmpty())
            return {};
        return QUrlQuery(QUrl::fromEncoded(requests.first().target).query(QUrl::FullyEncoded));
    }

    // 45 comics at 20 a page make pages of 20, 20 and 5, so paging covers both full pages and a
    // short last one. The demo user has to match the login in SetUp. Members are destroyed in
    // reverse order, so screen and client go before the tokens and network manager the client
    // points to.
    test::StandInService service { { QStringLiteral("--comics"), QStringLiteral("45"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    QNetworkAccessManager nam;
    StaticTokens tokens;
    std::shared_ptr<APIClient> client;
    InMemoryUserDefaults defaults;
    ScreenServices screen;
};

// Repeated ids collapse in the set, so a size below the list's count means some comic was listed
// twice.
QSet<QString> idsOf(const QList<Comic>& comics)
{
    QSet<QString> ids;
    for (const Comic& comic : comics)
        ids.insert(comic.id);
    return ids;
}

} // namespace

TEST_F(ComicListsAgainstStandIn, TheHomeListsPageThroughTheWholeCatalogue)
{
    LatestComicsListModel latest;
    latest.setServices(screen);
    pageToTheEnd(latest, [&] { return latest.appear(); });
    EXPECT_EQ(latest.itemCount(), 45);
    EXPECT_EQ(idsOf(latest.items()).size(), 45);
    // Rows count from 0: the first 20 comics take rows 0 to 19, which puts the ad at row 20.
    EXPECT_TRUE(latest.isAdRow(20)) << "the stand-in's ad follows the 20th comic";
    const QUrlQuery query = firstQuery(QStringLiteral("comics"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("20"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sort")), QStringLiteral("updated"));

    RecommendationListModel forYou;
    forYou.setServices(screen);
    pageToTheEnd(forYou, [&] { return forYou.appear(); });
    // No total is fixed for recommendations; the check is only that no comic repeats across pages.
    EXPECT_EQ(idsOf(forYou.items()).size(), forYou.itemCount());
    EXPECT_EQ(firstQuery(QStringLiteral("homeRecommendations")).queryItemValue(QStringLiteral("pageSize")), QStringLiteral("20"));
}

TEST_F(ComicListsAgainstStandIn, AnAuthorATeamATagAndAnUploaderEachPageToTheEnd)
{
    // The filters come from the catalogue itself: the first comic's author, team, tag and uploader.
    const ComicsListData catalogue = test::await(screen.comicService->listComics(1, std::nullopt, ComicSort::updated, std::nullopt));
    ASSERT_FALSE(catalogue.comics.isEmpty());
    const Comic first = catalogue.comics.first();
    // The team filter and the uploader are read from the detail record, the author and tag from
    // the list entry.
    const ComicDetailData detail = test::await(screen.comicService->getComic(first.id));

    struct Row {
        const char* type;
        QString value;
        // Judges each returned comic by its own fields, independently of the filter that was sent.
        std::function<bool(const Comic&)> matches;
    };
    QList<Row> rows;
    if (!first.authors.isEmpty())
        rows.append({ "author", first.authors.first(), [v = first.authors.first()](const Comic& c) { return c.authors.contains(v); } });
    if (!detail.comic.translationTeams.isEmpty()) {
        const QString team = detail.comic.translationTeams.first();
        rows.append({ "team", team, [team](const Comic& c) { return c.translationTeams.contains(team); } });
    }
    if (!first.tags.isEmpty())
        rows.append({ "tag", first.tags.first(), [v = first.tags.first()](const Comic& c) { return c.tags.contains(v); } });
    // A filter is left out when the first comic has no value for it, so this keeps the loop from
    // passing without testing anything.
    ASSERT_FALSE(rows.isEmpty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // A fresh model for each filter, with type and value set before appear, so no page or
        // filter carries over.
        FilteredComicListModel filtered;
        filtered.setServices(screen);
        filtered.setFilterType(QString::fromLatin1(row.type));
        filtered.setValue(row.value);
        pageToTheEnd(filtered, [&] { return filtered.appear(); });
        for (const Comic& comic : filtered.items())
            EXPECT_TRUE(row.matches(comic)) << comic.id.toStdString();
    }

    KnightComicsViewModel knight;
    knight.setServices(screen);
    knight.setCreator({ { QStringLiteral("id"), detail.creator.id }, { QStringLiteral("displayName"), detail.creator.displayName } });
    pageToTheEnd(knight, [&] { return knight.appear(); });
    EXPECT_TRUE(idsOf(knight.items()).contains(first.id));
    const auto requests = service.lastRequests(200, QStringLiteral("comics"));
    const QUrlQuery last(QUrl::fromEncoded(requests.last().target).query(QUrl::FullyEncoded));
    // The log also holds the earlier catalogue and filter requests, so the uploader's query is
    // read from the last entry, not the first.
    EXPECT_EQ(last.queryItemValue(QStringLiteral("creatorId")), detail.creator.id);
}

TEST_F(ComicListsAgainstStandIn, TheLongestComicsEpisodesPageToTheEndInBothOrders)
{
    // The comic with the most episodes, so that paging by 25 takes more than one page.
    const ComicsListData all = test::await(screen.comicService->listComics(50, std::nullopt, ComicSort::updated, std::nullopt));
    QString longest;
    qint64 most = 0;
    for (const Comic& comic : all.comics) {
        // The strict comparison keeps the first comic when several tie for the most episodes.
        if (comic.totalEpisodes > most) {
            most = comic.totalEpisodes;
            longest = comic.id;
        }
    }
    // Exactly 25 episodes would fit on one page; 26 already need a second.
    ASSERT_GT(most, 25);

    EpisodeFullListModel episodes;
    episodes.setServices(screen);
    episodes.setComicId(longest);
    pageToTheEnd(episodes, [&] { return episodes.appear(); });
    ASSERT_EQ(episodes.itemCount(), most);
    // Episodes are expected to be numbered from 1 up to the total, so the newest one's order
    // equals the count.
    EXPECT_EQ(episodes.items().first().order, most) << "newest first by default";

    test::await(episodes.toggleSortOrder());
    EXPECT_EQ(episodes.items().first().order, 1);
    // Asks for pages directly instead of through a row appearing. If the guard stops it early, the
    // count below falls short.
    for (int guard = 0; guard < 10 && episodes.hasMore(); ++guard)
        test::await(episodes.loadNextPage());
    EXPECT_EQ(episodes.itemCount(), most);
    EXPECT_EQ(episodes.items().last().order, most);
}
