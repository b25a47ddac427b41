// The paged lists of this area over recording services: the rules every list shares (as one
// table), then what each list has of its own: the one filter, the caller's list, the stored
// episode order and the uploader page's header.

#include "Morvi_Comic/ComicLists/ComicListModels.h"
#include "Morvi_Comic/ComicLists/EpisodeFullListModel.h"
#include "Morvi_Comic/ComicLists/KnightComicsViewModel.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace morvi;
using morvi::test::FakeAdService;
using morvi::test::FakeComicService;
using morvi::test::FakeEpisodeService;
using morvi::test::FakeRecommendationService;

namespace {

// The number runs through id and title, so a test can tell which page a row came from: comic(10)
// is "c10". The creation time carries no zone, which matters to the date lines below.
Comic comic(int n)
{
    Comic c;
    c.id = QStringLiteral("c%1").arg(n);
    c.title = QStringLiteral("Comic %1").arg(n);
    c.authors = { QStringLiteral("Ann"), QStringLiteral("Bo") };
    c.createdAt = QStringLiteral("2024-05-01T12:30:45.123");
    return c;
}

// Covers the half-open range from `from` to `from + count`: comics(10, 2) gives c10 and c11, and a
// count of 0 gives an empty list.
QList<Comic> comics(int from, int count)
{
    QList<Comic> out;
    for (int i = from; i < from + count; ++i)
        out.append(comic(i));
    return out;
}

// The comic id is fixed at "c1", the same id the episode lists in these tests are opened for.
Episode episode(int n)
{
    Episode e;
    e.id = QStringLiteral("e%1").arg(n);
    e.comicId = QStringLiteral("c1");
    e.title = QStringLiteral("Episode %1").arg(n);
    e.order = n;
    e.pagesCount = 24;
    return e;
}

Ad anAd()
{
    return Ad { QStringLiteral("Sponsor"), QStringLiteral("https://ads.example/x"), QStringLiteral("https://ads.example/x.jpg") };
}

/// All services a list can ask, and how to answer the one it pages with.
struct Services {
    std::shared_ptr<FakeComicService> comics = std::make_shared<FakeComicService>();
    std::shared_ptr<FakeRecommendationService> recommendations = std::make_shared<FakeRecommendationService>();
    std::shared_ptr<FakeEpisodeService> episodes = std::make_shared<FakeEpisodeService>();
    std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
    // Must stay above `progress`, which is constructed from it; members are built in declaration
    // order.
    InMemoryUserDefaults defaults;
    ReadingProgressStore progress { defaults, QStringLiteral("reader-1") };

    // The fakes are shared by pointer, so a test can still answer them after the model has its
    // services. The defaults and the progress store go in as plain addresses of members, so this
    // struct must stay in place and outlive the models built from it.
    ScreenServices screen()
    {
        ScreenServices s;
        s.comicService = comics;
        s.recommendationService = recommendations;
        s.episodeService = episodes;
        s.adService = ads;
        s.userDefaults = &defaults;
        s.progressStore = &progress;
        return s;
    }
};

/// One paged list of the area as the shared table drives it.
struct ListCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and made
    // of letters and digits only, as GoogleTest requires.
    const char* name;
    std::function<std::unique_ptr<PagedListModelBase>(Services&)> make;
    /// Calls made to the paging service so far, and the oldest waiting one answered.
    std::function<qsizetype(Services&)> callCount;
    // Counts calls still unanswered; a released or failed call drops out here but stays in
    // callCount.
    std::function<qsizetype(Services&)> pendingCount;
    // `from` numbers the first item of the answer and `count` says how many follow. An empty token
    // marks the last page.
    std::function<void(Services&, int from, int count, std::optional<QString> token)> release;
    /// The page token of a call.
    std::function<std::optional<QString>(Services&, qsizetype call)> tokenOf;
    /// What the first request must carry, checked on the first call.
    std::function<void(Services&)> checkFirstRequest;
    // The size the list asks for, and also the number of items that makes a full first page in the
    // paging test.
    qint64 pageSize;
    // When false, no ad row may appear even though the ad service has an ad ready.
    bool showsAds;
    /// Pull to refresh empties the list at once.
    bool refreshEmpties;
    /// Returning to a list with rows asks for nothing.
    bool keepsRowsOnReturn;
};

// Returns a recipe rather than a model, so a test can build several independent lists from one
// case. `setUp` is copied into the closure and runs after the services are set but before the list
// first appears, so a filter or creator set there is already in the first request.
template <typename Model>
std::function<std::unique_ptr<PagedListModelBase>(Services&)> maker(std::function<void(Model&)> setUp = {})
{
    return [setUp](Services& s) {
        auto model = std::make_unique<Model>();
        model->setServices(s.screen());
        if (setUp)
            setUp(*model);
        // Hands ownership over as the base type, which is how the shared tests hold every list.
        return std::unique_ptr<PagedListModelBase>(std::move(model));
    };
}

// The total stays at 100 whatever the page holds. A short page without a token must still end the
// list, so these tests pin the end to the token and not to the total.
ComicsListData comicPage(int from, int count, std::optional<QString> token)
{
    ComicsListData d;
    d.comics = comics(from, count);
    d.nextPageToken = std::move(token);
    d.totalCount = 100;
    return d;
}

// Shared by the three lists that page through listComics. The values are positional and must
// follow the field order of ListCase; page size 20 and "keeps its rows on return" are fixed here,
// while ads and the refresh behaviour differ per list.
ListCase comicServiceCase(const char* name, std::function<std::unique_ptr<PagedListModelBase>(Services&)> make,
    std::function<void(Services&)> check, bool refreshEmpties, bool showsAds)
{
    return ListCase {
        name,
        std::move(make),
        [](Services& s) { return s.comics->listComicsCalls.count(); },
        [](Services& s) { return s.comics->listComicsCalls.pendingCount(); },
        [](Services& s, int from, int count, std::optional<QString> token) {
            s.comics->listComicsCalls.release(comicPage(from, count, std::move(token)));
        },
        [](Services& s, qsizetype call) { return std::get<1>(s.comics->listComicsCalls.arguments(call)); },
        std::move(check),
        20,
        showsAds,
        refreshEmpties,
        true,
    };
}

// The cases hold closures and plain values, no models or services, so tests that share a case
// share no state. A list added here runs through all the shared rules.
std::vector<ListCase> listCases()
{
    std::vector<ListCase> cases;
    cases.push_back(comicServiceCase("LatestComics", maker<LatestComicsListModel>(),
        [](Services& s) {
            // The names follow the argument order of the recorded call. Other tests reach into the
            // same tuple by position: 1 is the token, 2 the sort, 5 the creator, 6 the author.
            const auto& [size, token, sort, category, tags, creator, author, team] = s.comics->listComicsCalls.arguments(0);
            EXPECT_EQ(size, 20);
            EXPECT_FALSE(token);
            EXPECT_EQ(sort, ComicSort::updated);
            // The optionals are tested for presence, not content: a filter sent as an empty string
            // would fail here just as a filled one would.
            EXPECT_FALSE(category || tags || creator || author || team);
        },
        false, true));
    // Written out in full because it pages through another service, whose call carries just a size
    // and a token. The closing values read: page size 20, shows ads, keeps its rows on pull to
    // refresh, asks nothing on return.
    cases.push_back(ListCase {
        "Recommendations",
        maker<RecommendationListModel>(),
        [](Services& s) { return s.recommendations->getHomeRecommendationsCalls.count(); },
        [](Services& s) { return s.recommendations->getHomeRecommendationsCalls.pendingCount(); },
        [](Services& s, int from, int count, std::optional<QString> token) {
            HomeRecommendationsData d;
            d.comics = comics(from, count);
            d.nextPageToken = std::move(token);
            s.recommendations->getHomeRecommendationsCalls.release(d);
        },
        [](Services& s, qsizetype call) { return std::get<1>(s.recommendations->getHomeRecommendationsCalls.arguments(call)); },
        [](Services& s) {
            EXPECT_EQ(std::get<0>(s.recommendations->getHomeRecommendationsCalls.arguments(0)), 20);
            EXPECT_FALSE(std::get<1>(s.recommendations->getHomeRecommendationsCalls.arguments(0)));
        },
        20, true, false, true,
    });
    cases.push_back(comicServiceCase("FilteredByTag",
        maker<FilteredComicListModel>([](FilteredComicListModel& m) {
            m.setFilterType(QStringLiteral("tag"));
            m.setValue(QStringLiteral("Action"));
        }),
        [](Services& s) {
            const auto& [size, token, sort, category, tags, creator, author, team] = s.comics->listComicsCalls.arguments(0);
            EXPECT_EQ(size, 20);
            EXPECT_EQ(sort, ComicSort::updated);
            // The model is given one string, but the service takes a list of tags, so the value
            // must arrive wrapped as a single element.
            EXPECT_EQ(tags, QStringList { QStringLiteral("Action") });
            EXPECT_FALSE(category || creator || author || team);
        },
        true, true));
    cases.push_back(comicServiceCase("KnightComics",
        maker<KnightComicsViewModel>([](KnightComicsViewModel& m) {
            // Of this map the request carries the id alone; the display name must not end up in
            // the author or team filter.
            m.setCreator({ { QStringLiteral("id"), QStringLiteral("u7") }, { QStringLiteral("displayName"), QStringLiteral("Kay") } });
        }),
        [](Services& s) {
            const auto& [size, token, sort, category, tags, creator, author, team] = s.comics->listComicsCalls.arguments(0);
            EXPECT_EQ(size, 20);
            EXPECT_EQ(sort, ComicSort::updated);
            EXPECT_EQ(creator, QStringLiteral("u7"));
            EXPECT_FALSE(category || tags || author || team);
        },
        true, false));
    // The one list here that holds episodes instead of comics. It differs in its closing values
    // too: pages of 25, no ads, rows kept on refresh, and a reload on each return.
    cases.push_back(ListCase {
        "EpisodeList",
        [](Services& s) {
            auto model = std::make_unique<EpisodeFullListModel>();
            model->setServices(s.screen());
            model->setComicId(QStringLiteral("c1"));
            return std::unique_ptr<PagedListModelBase>(std::move(model));
        },
        [](Services& s) { return s.episodes->listEpisodesCalls.count(); },
        [](Services& s) { return s.episodes->listEpisodesCalls.pendingCount(); },
        [](Services& s, int from, int count, std::optional<QString> token) {
            EpisodesListData d;
            for (int i = from; i < from + count; ++i)
                d.episodes.append(episode(i));
            d.nextPageToken = std::move(token);
            s.episodes->listEpisodesCalls.release(d);
        },
        [](Services& s, qsizetype call) { return std::get<2>(s.episodes->listEpisodesCalls.arguments(call)); },
        [](Services& s) {
            const auto& [comicId, size, token, order] = s.episodes->listEpisodesCalls.arguments(0);
            EXPECT_EQ(comicId, QStringLiteral("c1"));
            EXPECT_EQ(size, 25);
            EXPECT_FALSE(token);
            // Nothing has been stored in the fresh defaults, so this is the order used when the
            // reader has not chosen one.
            EXPECT_EQ(order, QStringLiteral("desc"));
        },
        25, false, false, false,
    });
    return cases;
}

/// The list's own "came into view".
QCoro::Task<void> appear(PagedListModelBase& model)
{
    // The base type is not used to start an appearance, so the concrete type is looked up.
    // Whatever is not a ComicRowsModel is cast to EpisodeFullListModel unchecked; a table entry of
    // a third kind needs its own branch first, or the cast is undefined behaviour.
    if (auto* rows = qobject_cast<ComicRowsModel*>(&model))
        return rows->appear();
    return static_cast<EpisodeFullListModel&>(model).appear();
}

QCoro::Task<void> pullToRefresh(PagedListModelBase& model)
{
    // Comic lists have their own refresh, which is where some of them empty their rows; the
    // episode list goes straight to the base reload.
    if (auto* rows = qobject_cast<ComicRowsModel*>(&model))
        return rows->refreshList();
    return model.refreshFirstPage();
}

// Runs each rule once per entry of listCases(), with new services and a new model each time.
class SharedListRules : public ::testing::TestWithParam<ListCase> {
protected:
    void SetUp() override
    {
        // Sets the ad answer before the model exists, so no test in this fixture has to release an
        // ad call by hand.
        services.ads->fetchAdCalls.answer(anAd());
        model = GetParam().make(services);
    }

    /// Shows the list and answers its first page with `count` items.
    void openWith(int count, std::optional<QString> token = QStringLiteral("t2"))
    {
        (void)appear(*model);
        // A failed ASSERT leaves this helper, not the test that called it, so the test's own
        // checks still run afterwards and may fail as well.
        ASSERT_EQ(GetParam().pendingCount(services), 1);
        // The answer takes effect before release() returns: callers check the rows on the next
        // line without running an event loop.
        GetParam().release(services, 0, count, std::move(token));
    }

    // Declared before the model so that it is destroyed after it; the model holds plain pointers
    // to the defaults and the progress store in here.
    Services services;
    std::unique_ptr<PagedListModelBase> model;
};

TEST_P(SharedListRules, TheFirstRequestAsksForTheFirstPage)
{
    openWith(3);
    GetParam().checkFirstRequest(services);
    EXPECT_EQ(model->itemCount(), 3);
    EXPECT_FALSE(model->isLoading());
}

// Ad rows take up row numbers but are not items. With 45 items, rows 0 to 19 are items and row 20
// is an ad, rows 21 to 40 are items and row 41 is an ad, and the last 5 items take rows 42 to 46.
TEST_P(SharedListRules, AnAdRowFollowsEveryTwentiethItem)
{
    struct Row {
        int items;
        QList<int> adRows;
    };
    // 19 and 20 sit on either side of the boundary: an ad appears as soon as the twentieth item is
    // there, even when no item follows it.
    const QList<Row> table { { 19, {} }, { 20, { 20 } }, { 45, { 20, 41 } } };
    for (const Row& row : table) {
        SCOPED_TRACE(row.items);
        // Separate services per row of the table, so the release below can only answer this list's
        // first request.
        Services s;
        s.ads->fetchAdCalls.answer(anAd());
        auto list = GetParam().make(s);
        (void)appear(*list);
        GetParam().release(s, 0, row.items, std::nullopt);
        QList<int> ads;
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->isAdRow(r))
                ads.append(r);
        }
        // Lists without ads run through the same counts and must report no ad row for any of them.
        EXPECT_EQ(ads, GetParam().showsAds ? row.adRows : QList<int> {});
        EXPECT_EQ(list->itemCount(), row.items);
    }
}

TEST_P(SharedListRules, PullToRefreshEmptiesOrKeepsTheRowsAsTheListSays)
{
    openWith(5);
    (void)pullToRefresh(*model);
    EXPECT_TRUE(model->isLoading());
    // Checked while the refresh is still unanswered: this is what the reader sees during the wait,
    // either nothing or the five old rows.
    EXPECT_EQ(model->itemCount(), GetParam().refreshEmpties ? 0 : 5);
    GetParam().release(services, 10, 2, std::nullopt);
    // The new page replaces the old rows rather than joining them. A list that kept its 5 rows
    // must now show 2, not 7.
    EXPECT_EQ(model->itemCount(), 2);
    EXPECT_FALSE(model->hasMore());
}

TEST_P(SharedListRules, ASecondTriggerWhileANextPageLoadsSendsNothing)
{
    // A full first page puts an ad in the last row of the lists that show ads: 20 items make 21
    // rows. The trigger below therefore also has to work from an ad row.
    openWith(GetParam().pageSize);
    const qsizetype before = GetParam().callCount(services);
    model->rowAppeared(model->rowCount() - 1);
    model->rowAppeared(model->rowCount() - 1);
    EXPECT_EQ(GetParam().callCount(services), before + 1);
    // Calls are numbered from 0, so the count taken before the trigger is the index of the call it
    // caused.
    EXPECT_EQ(GetParam().tokenOf(services, before), QStringLiteral("t2"));
    EXPECT_TRUE(model->isLoadingMore());
    GetParam().release(services, 100, 3, std::nullopt);
    // The page is appended: 20 + 3 gives 23 items, or 25 + 3 gives 28 for the episode list. Ad
    // rows are not counted.
    EXPECT_EQ(model->itemCount(), GetParam().pageSize + 3);
    EXPECT_FALSE(model->isLoadingMore());
    // The end: the last row asks for nothing more.
    model->rowAppeared(model->rowCount() - 1);
    EXPECT_EQ(GetParam().callCount(services), before + 1);
}

TEST_P(SharedListRules, ANextPageThatArrivesAfterAReloadIsDropped)
{
    openWith(4);
    // Asks for the next page directly, with no row scrolled into view, so that a page request is
    // under way when the refresh comes.
    model->loadMore();
    ASSERT_EQ(GetParam().pendingCount(services), 1);
    (void)pullToRefresh(*model);
    // Both requests are waiting at once: the refresh neither waits for the old page nor withdraws
    // it. The fake answers the oldest first, so the stale page arrives before the new first page.
    ASSERT_EQ(GetParam().pendingCount(services), 2);
    GetParam().release(services, 50, 6, QStringLiteral("late")); // the old next page
    // The six late items must not show up, neither added to the 4 kept rows nor placed in an
    // emptied list.
    EXPECT_EQ(model->itemCount(), GetParam().refreshEmpties ? 0 : 4);
    GetParam().release(services, 80, 2, std::nullopt); // the new first page
    EXPECT_EQ(model->itemCount(), 2);
    // The dropped page carried the token "late". Were it kept, the list would still believe there
    // is more after a first page that says there is not.
    EXPECT_FALSE(model->hasMore());
    // The next-page request was given up without its answer being used, so its loading flag has to
    // be cleared by the reload; left set, it would block later paging.
    EXPECT_FALSE(model->isLoadingMore());
    EXPECT_FALSE(model->isLoading());
}

TEST_P(SharedListRules, ReturningToTheListSendsNothingOrReloadsAsTheListSays)
{
    openWith(3);
    const qsizetype calls = GetParam().callCount(services);
    const qsizetype adCalls = services.ads->fetchAdCalls.count();
    (void)appear(*model);
    EXPECT_EQ(GetParam().callCount(services), calls + (GetParam().keepsRowsOnReturn ? 0 : 1));
    // Returning asks for no new ad in these lists. ComicFullListModel, tested further down, does
    // fetch one per appearance.
    EXPECT_EQ(services.ads->fetchAdCalls.count(), adCalls);
    EXPECT_EQ(model->itemCount(), 3) << "the rows stay on screen meanwhile";
}

TEST_P(SharedListRules, AFailedFirstPageLeavesAnEmptyListAndTheNextAppearanceTriesAgain)
{
    (void)appear(*model);
    // Fail the waiting call through the same service the case pages with.
    if (services.comics->listComicsCalls.pendingCount())
        services.comics->listComicsCalls.fail(APIError::serverError(500));
    else if (services.recommendations->getHomeRecommendationsCalls.pendingCount())
        services.recommendations->getHomeRecommendationsCalls.fail(APIError::serverError(500));
    else
        services.episodes->listEpisodesCalls.fail(APIError::serverError(500));
    // The failure is taken in without an event loop turn, like a normal answer, and ends the
    // loading state instead of leaving the list waiting.
    EXPECT_EQ(model->itemCount(), 0);
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->rowCount(), 0) << "no ad rows without items";
    (void)appear(*model);
    // Keeping rows on return applies to a list that has rows. An empty one asks again, whichever
    // kind it is; the failed call no longer counts as pending, so the one seen here is new.
    EXPECT_EQ(GetParam().pendingCount(services), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryList, SharedListRules, ::testing::ValuesIn(listCases()),
    [](const auto& info) { return std::string(info.param.name); });

// --- what each list has of its own --------------------------------------------------------------

TEST(FilteredComicList, SendsExactlyOneFilter)
{
    // Holds the expected value of each filter argument; the ones left empty must be absent from
    // the request, not sent as empty text.
    struct Row {
        const char* type;
        std::optional<QString> author;
        std::optional<QString> team;
        std::optional<QStringList> tags;
    };
    // Contains characters that text substitution or the building of a query could alter; the
    // service must receive the name exactly as given.
    const QString name = QStringLiteral("Ann %1 & %s");
    // Two type names, "team" and "translationTeam", lead to the same team argument.
    const QList<Row> table {
        { "author", name, std::nullopt, std::nullopt },
        { "team", std::nullopt, name, std::nullopt },
        { "translationTeam", std::nullopt, name, std::nullopt },
        { "tag", std::nullopt, std::nullopt, QStringList { name } },
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.type);
        Services s;
        FilteredComicListModel model;
        model.setServices(s.screen());
        model.setFilterType(QString::fromLatin1(row.type));
        model.setValue(name);
        (void)model.appear();
        // No ad answer is set for these lists, yet the comic request is already out when appear()
        // returns, so it does not depend on the ad.
        ASSERT_EQ(s.comics->listComicsCalls.count(), 1);
        const auto& [size, token, sort, category, tags, creator, author, team] = s.comics->listComicsCalls.arguments(0);
        EXPECT_EQ(author, row.author);
        EXPECT_EQ(team, row.team);
        EXPECT_EQ(tags, row.tags);
        EXPECT_FALSE(category || creator);
    }

    Services s;
    // Answers the ad call with "no ad", so that the awaited appearance below does not hang on it.
    s.ads->fetchAdCalls.answer(std::nullopt);
    FilteredComicListModel unknown;
    unknown.setServices(s.screen());
    unknown.setFilterType(QStringLiteral("publisher"));
    unknown.setValue(name);
    // Awaited to its end, unlike the appearances above: that no request was sent is only certain
    // once the whole appearance has run.
    test::await(unknown.appear());
    EXPECT_EQ(s.comics->listComicsCalls.count(), 0) << "no filter, no unfiltered list under its name";
    EXPECT_FALSE(unknown.isLoading());
}

// Each option is a map whose "checked" entry marks the order in use; the index given to
// setSortIndex() is the option's place in that list.
TEST(FilteredComicList, ChoosingASortEmptiesTheListAndReloadsEvenWhenUnchanged)
{
    Services s;
    s.ads->fetchAdCalls.answer(std::nullopt);
    FilteredComicListModel model;
    model.setServices(s.screen());
    model.setFilterType(QStringLiteral("author"));
    model.setValue(QStringLiteral("Ann"));
    (void)model.appear();
    s.comics->listComicsCalls.release(comicPage(0, 5, std::nullopt));
    EXPECT_TRUE(model.sortOptions().at(0).toMap().value(QStringLiteral("checked")).toBool());

    // The first pass changes the order, the second picks the same one again. Both must empty the
    // list and send a request, so an early return for an unchanged index would fail the second
    // pass.
    for (int index : { 1, 1 }) {
        model.setSortIndex(index);
        EXPECT_EQ(model.itemCount(), 0);
        EXPECT_TRUE(model.isLoading());
        EXPECT_EQ(std::get<2>(s.comics->listComicsCalls.lastArguments()), ComicSort::mostRead);
        // A new order starts from the first page; a token from the old order must not go along.
        EXPECT_FALSE(std::get<1>(s.comics->listComicsCalls.lastArguments()));
        s.comics->listComicsCalls.release(comicPage(0, 2, std::nullopt));
        EXPECT_EQ(model.itemCount(), 2);
    }
    EXPECT_TRUE(model.sortOptions().at(1).toMap().value(QStringLiteral("checked")).toBool());
    EXPECT_FALSE(model.sortOptions().at(0).toMap().value(QStringLiteral("checked")).toBool());
    // One request for the appearance and one for each of the two choices.
    EXPECT_EQ(s.comics->listComicsCalls.count(), 3);
}

// Two ways to get a date line. The prefix form cuts the text to its first ten characters; the
// parsed form reads it as a time, taken as UTC when no zone is given, and moves it to the wanted
// zone. 20:30 on 1 May is 04:30 on 2 May at +8, so the two differ for the first row. Text that is
// no date falls back to the ten-character cut, and a missing value gives an empty line.
TEST(ComicLists, DateLines)
{
    // A fixed offset, 28800 seconds, so the outcome does not depend on the zone of the machine.
    const QTimeZone plus8(8 * 3600);
    struct Row {
        std::optional<QString> createdAt;
        QString prefix;
        QString parsed;
    };
    const QList<Row> table {
        { QStringLiteral("2024-05-01T20:30:45.123"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-02") },
        { QStringLiteral("2024-05-01T12:30:45Z"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-01") },
        { QStringLiteral("yesterday"), QStringLiteral("yesterday"), QStringLiteral("yesterday") },
        { QStringLiteral("not a date at all"), QStringLiteral("not a date"), QStringLiteral("not a date") },
        { std::nullopt, QString(), QString() },
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.createdAt.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(comicDateLinePrefix(row.createdAt), row.prefix);
        EXPECT_EQ(comicDateLineParsed(row.createdAt, plus8), row.parsed);
    }

    // The filtered list and the uploader page show none.
    Services s;
    FilteredComicListModel filtered;
    filtered.setServices(s.screen());
    filtered.setFilterType(QStringLiteral("tag"));
    filtered.setValue(QStringLiteral("x"));
    (void)filtered.appear();
    // The released comic does have a creation time, so the empty line below is the list's choice
    // and not a lack of data.
    s.comics->listComicsCalls.release(comicPage(0, 1, std::nullopt));
    EXPECT_EQ(filtered.data(filtered.index(0), ComicRowsModel::DateLineRole).toString(), QString());
}

// This list does not page by itself: the caller passes in the rows and says whether there are
// more, and the list answers with a signal when its end comes into view.
TEST(ComicFullList, ShowsTheCallersComicsAndAsksTheCallerForMoreOnce)
{
    Services s;
    s.ads->fetchAdCalls.answer(anAd());
    ComicFullListModel model;
    model.setServices(s.screen());
    QSignalSpy asked(&model, &ComicFullListModel::loadMoreRequested);

    QVariantList given;
    for (int i = 0; i < 20; ++i) {
        // The caller's maps use the key "comicId", where the Comic type has `id`.
        given.append(QVariantMap { { QStringLiteral("comicId"), QStringLiteral("s%1").arg(i) },
            { QStringLiteral("title"), QStringLiteral("Similar %1").arg(i) },
            { QStringLiteral("authors"), QStringList { QStringLiteral("Ann"), QStringLiteral("Bo") } } });
    }
    model.setComics(given);
    EXPECT_EQ(model.itemCount(), 20);
    EXPECT_EQ(model.data(model.index(0), ComicRowsModel::AuthorsTextRole).toString(), QStringLiteral("Ann, Bo"));

    // hasMore false: the last row starts nothing.
    model.rowAppeared(model.rowCount() - 1);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(model.isLoadingMore());

    test::await(model.appear());
    test::await(model.appear());
    EXPECT_EQ(s.ads->fetchAdCalls.count(), 2) << "the ad is fetched on every appearance";
    EXPECT_TRUE(model.isAdRow(20));

    model.setCallerHasMore(true);
    // The last row is now the ad after the twentieth comic, and it still triggers the request. The
    // second call is swallowed because the list is already loading more.
    model.rowAppeared(model.rowCount() - 1);
    model.rowAppeared(model.rowCount() - 1);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(model.isLoadingMore());
    // Carries nothing but an id; missing title and authors must not keep a comic out of the list.
    given.append(QVariantMap { { QStringLiteral("comicId"), QStringLiteral("s20") } });
    // The caller passes the whole list again, not just the addition: 21 items, not 41. Receiving
    // it also ends the loading state that the signal began.
    model.setComics(given);
    EXPECT_EQ(model.itemCount(), 21);
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_EQ(s.comics->listComicsCalls.count(), 0);
}

TEST(EpisodeFullList, TheArrowFlipsTheStoredOrderAndReloadsWithoutClearing)
{
    struct Row {
        std::optional<QString> stored;
        QString sent;
        bool descending;
        QString afterTap;
    };
    // The last row stores a value that is neither order. It is sent as it stands and counts as not
    // descending, so the first tap brings the list back to "desc".
    const QList<Row> table {
        { std::nullopt, QStringLiteral("desc"), true, QStringLiteral("asc") },
        { QStringLiteral("desc"), QStringLiteral("desc"), true, QStringLiteral("asc") },
        { QStringLiteral("asc"), QStringLiteral("asc"), false, QStringLiteral("desc") },
        { QStringLiteral("newest"), QStringLiteral("newest"), false, QStringLiteral("desc") },
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.stored.value_or(QStringLiteral("(absent)")).toStdString());
        Services s;
        // Stored before the model is built, so the model meets it as a choice left by an earlier
        // visit.
        if (row.stored)
            s.defaults.setValue(EpisodeFullListModel::sortOrderKey, *row.stored);
        EpisodeFullListModel model;
        model.setServices(s.screen());
        model.setComicId(QStringLiteral("c1"));
        EXPECT_EQ(model.descending(), row.descending);
        (void)model.appear();
        EXPECT_EQ(std::get<3>(s.episodes->listEpisodesCalls.lastArguments()), row.sent);
        EpisodesListData page;
        page.episodes = { episode(1), episode(2) };
        s.episodes->listEpisodesCalls.release(page);

        // Created after the first load, so it counts just the signal caused by the tap.
        QSignalSpy arrow(&model, &EpisodeFullListModel::sortOrderChanged);
        model.toggleSort();
        // The order is stored at the tap, while the reload is still unanswered.
        EXPECT_EQ(s.defaults.string(EpisodeFullListModel::sortOrderKey), row.afterTap);
        EXPECT_EQ(arrow.count(), 1);
        EXPECT_EQ(model.descending(), row.afterTap == u"desc");
        EXPECT_EQ(model.itemCount(), 2) << "the old rows stay until the new page";
        EXPECT_EQ(std::get<3>(s.episodes->listEpisodesCalls.lastArguments()), row.afterTap);
        // The old rows stay on screen, but the request itself starts over at the first page: a
        // token belongs to the order it was issued for.
        EXPECT_FALSE(std::get<2>(s.episodes->listEpisodesCalls.lastArguments()));

        // A failed reload keeps the old rows; the new order stays stored.
        s.episodes->listEpisodesCalls.fail(APIError::serverError(503));
        EXPECT_EQ(model.itemCount(), 2);
        EXPECT_EQ(s.defaults.string(EpisodeFullListModel::sortOrderKey), row.afterTap);
    }
}

TEST(EpisodeFullList, ReadMarksAreReadFromTheStoreEachTime)
{
    Services s;
    EpisodeFullListModel model;
    model.setServices(s.screen());
    model.setComicId(QStringLiteral("c1"));
    (void)model.appear();
    EpisodesListData page;
    page.episodes = { episode(1), episode(2) };
    s.episodes->listEpisodesCalls.release(page);
    EXPECT_FALSE(model.data(model.index(0), EpisodeFullListModel::IsReadRole).toBool());

    s.progress.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("e1"));
    // Created after the mark was stored, so a redraw counted here comes from the appearance and
    // not from the store.
    QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
    (void)model.appear(); // back from the reader
    // At least one, since how many signals announce the redraw is not the point. The reload this
    // appearance sends is not answered, so the marks must refresh without it.
    EXPECT_GE(redrawn.count(), 1);
    EXPECT_TRUE(model.data(model.index(0), EpisodeFullListModel::IsReadRole).toBool());
    EXPECT_FALSE(model.data(model.index(1), EpisodeFullListModel::IsReadRole).toBool());

    // Without a store nothing is read.
    ScreenServices bare = s.screen();
    // Changes this copy of the services alone; the store itself still has e1 marked as read.
    bare.progressStore = nullptr;
    model.setServices(bare);
    EXPECT_FALSE(model.data(model.index(0), EpisodeFullListModel::IsReadRole).toBool());
}

// Progress is offset divided by threshold, held between 0 and 1, and the sizes follow from it. At
// 85 of 100 the height is 180 - 160 * 0.85 = 44, the avatar 72 * (1 - 0.8 * 0.85) = 23.04 and the
// padding 16 * 0.15 = 2.4. The title is still hidden halfway and half visible at 0.85.
TEST(KnightComics, TheHeaderCollapsesWithTheScroll)
{
    struct Row {
        double offset;
        double threshold;
        double progress, height, avatar, avatarOpacity, padding, titleOpacity;
    };
    // The later rows hold the limits: scrolling past the threshold changes nothing more, pulling
    // below the top leaves the header open, and a threshold of zero or less means no collapse
    // instead of a division by it.
    const QList<Row> table {
        { 0, 100, 0, 180, 72, 1, 16, 0 },
        { 50, 100, 0.5, 100, 43.2, 0.5, 8, 0 },
        { 85, 100, 0.85, 44, 23.04, 0.15, 2.4, 0.5 },
        { 100, 100, 1, 20, 14.4, 0, 0, 1 },
        { 250, 100, 1, 20, 14.4, 0, 0, 1 },
        { -40, 100, 0, 180, 72, 1, 16, 0 },
        { 85, 0, 0, 180, 72, 1, 16, 0 },
        { 85, -5, 0, 180, 72, 1, 16, 0 },
    };
    for (const Row& row : table) {
        SCOPED_TRACE(testing::Message() << "offset " << row.offset << " threshold " << row.threshold);
        const KnightHeaderLayout layout = knightHeaderLayout(row.offset, row.threshold);
        EXPECT_NEAR(layout.progress, row.progress, 1e-9);
        EXPECT_NEAR(layout.headerHeight, row.height, 1e-9);
        EXPECT_NEAR(layout.avatarSide, row.avatar, 1e-9);
        EXPECT_NEAR(layout.avatarOpacity, row.avatarOpacity, 1e-9);
        EXPECT_NEAR(layout.usernameBottomPadding, row.padding, 1e-9);
        EXPECT_NEAR(layout.titleOpacity, row.titleOpacity, 1e-9);
    }

    // Needs neither services nor a creator. The view model's own threshold must match the 100 used
    // in the table, since an offset of 85 gives the same 44 and 0.5.
    KnightComicsViewModel model;
    model.setScrollOffset(85);
    EXPECT_NEAR(model.headerHeight(), 44, 1e-9);
    EXPECT_NEAR(model.titleOpacity(), 0.5, 1e-9);
}

// A divider separates a row from what follows it. For the last row that is the loading indicator
// or nothing, so index 2 of 3 has one only during loading, and a single row follows the same rule.
TEST(KnightComics, TheLastRowHasADividerOnlyWhileTheNextPageLoads)
{
    struct Row {
        int index, count;
        bool loadingMore, divider;
    };
    const QList<Row> table {
        { 0, 3, false, true },
        { 1, 3, false, true },
        { 2, 3, false, false },
        { 2, 3, true, true },
        { 0, 1, false, false },
        { 0, 1, true, true },
    };
    for (const Row& row : table)
        EXPECT_EQ(knightRowShowsDivider(row.index, row.count, row.loadingMore), row.divider)
            << row.index << "/" << row.count << " loading " << row.loadingMore;
}

TEST(KnightComics, ASortChoiceEmptiesAndReloadsInThatOrder)
{
    Services s;
    KnightComicsViewModel model;
    model.setServices(s.screen());
    model.setCreator({ { QStringLiteral("id"), QStringLiteral("u7") } });
    (void)model.appear();
    s.comics->listComicsCalls.release(comicPage(0, 20, QStringLiteral("t2")));
    // Chosen while a further page was on offer ("t2"); the new order must drop the rows and keep
    // the creator filter.
    model.setSortIndex(3);
    EXPECT_EQ(model.itemCount(), 0);
    EXPECT_EQ(std::get<2>(s.comics->listComicsCalls.lastArguments()), ComicSort::mostLiked);
    EXPECT_EQ(std::get<5>(s.comics->listComicsCalls.lastArguments()), QStringLiteral("u7"));
    s.comics->listComicsCalls.release(comicPage(0, 20, QStringLiteral("t2")));
    // The chosen order has to carry over to later pages too, or page two would come from a
    // differently sorted list.
    model.loadMore();
    EXPECT_EQ(std::get<2>(s.comics->listComicsCalls.lastArguments()), ComicSort::mostLiked);
    EXPECT_EQ(s.ads->fetchAdCalls.count(), 0) << "the uploader page has no sponsored rows";
}

} // namespace
