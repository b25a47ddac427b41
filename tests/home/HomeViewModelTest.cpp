// The home feed's view model over gated fakes: five fetches at once applied together, the state of
// each section, deletion of a comic's entries, refresh, the card tap, and rails that keep their
// rows when a reload brings the same comics.

#include "Morvi_Comic/App/AppTranslator.h"
#include "Morvi_Comic/Home/HomeViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// Fills only the id, a title derived from it and the read counter. Two calls with the same id and
// reads give comics that agree in all three, which the reload test needs to tell a changed comic
// from an unchanged one.
Comic comic(const QString& id, qint64 reads = 0)
{
    Comic c;
    c.id = id;
    c.title = QStringLiteral("Comic ") + id;
    c.totalReads = reads;
    return c;
}

// Ids are the prefix plus the index, so comics(3, "r") gives r0, r1 and r2, and a count of 0 gives
// an empty list. Calling it twice with the same prefix yields the same ids; another prefix yields
// ids that don't overlap, as "new" against "old" or "x" against "c".
QList<Comic> comics(int count, const QString& prefix = QStringLiteral("c"))
{
    QList<Comic> list;
    for (int i = 0; i < count; ++i)
        list.append(comic(prefix + QString::number(i)));
    return list;
}

// One history entry at page index 4 of 20 in an episode of order 12. With withComic false the
// comic stays unset, and such an entry gets no card. lastReadAt isn't set here; tests that compare
// times set it themselves.
ReadingHistoryItem entry(const QString& comicId, const QString& episodeId, bool withComic = true)
{
    ReadingHistoryItem item;
    item.comicId = comicId;
    item.episodeId = episodeId;
    item.episodeOrder = 12;
    item.episodeTitle = QStringLiteral("Episode ") + episodeId;
    item.pageIndex = 4;
    item.totalPages = 20;
    if (withComic)
        item.comic = ReadingHistoryComic { QStringLiteral("Title ") + comicId, {}, {}, QStringLiteral("https://img.example/") + comicId };
    return item;
}

ReadingHistoriesListData historyPage(QList<ReadingHistoryItem> items)
{
    ReadingHistoriesListData data;
    // The size has to be read before the move on the next line, which may leave the list empty.
    data.totalCount = items.size();
    data.readingHistories = std::move(items);
    return data;
}

HomeRecommendationsData recommendations(QList<Comic> list)
{
    HomeRecommendationsData data;
    data.comics = std::move(list);
    return data;
}

ComicsListData comicList(QList<Comic> list)
{
    ComicsListData data;
    data.comics = std::move(list);
    return data;
}

// The reply carries a token for a further page, so the preview is tested against a ranking that
// goes on beyond the comics it brings.
LeaderboardData ranking(QList<Comic> list)
{
    LeaderboardData data;
    data.window = QStringLiteral("24h");
    data.comics = std::move(list);
    data.nextPageToken = QStringLiteral("more");
    return data;
}

Ad ad(const QString& title)
{
    Ad a;
    a.title = title;
    a.link = QStringLiteral("https://ads.example/go");
    a.image = QStringLiteral("https://ads.example/a.png");
    return a;
}

// Reduces a list to ids in their order, so a comparison checks which comics are there and how they
// are sorted, but not their other fields.
QStringList ids(const QList<Comic>& list)
{
    QStringList out;
    for (const Comic& c : list)
        out.append(c.id);
    return out;
}

// Uses the episode id rather than the comic id, because two entries can belong to one comic: a1
// and a2 are both of comic a and must stay distinguishable.
QStringList episodeIds(const QList<ReadingHistoryItem>& list)
{
    QStringList out;
    for (const ReadingHistoryItem& item : list)
        out.append(item.episodeId);
    return out;
}

// GoogleTest builds a new fixture for each test, so answers, gates, saved positions and the view
// model start afresh. The fixture keeps its own shared pointers to the fakes it hands to the view
// model, and through them a test decides when and how each request is answered.
class HomeViewModelTest : public ::testing::Test {
protected:
    HomeViewModelTest()
        : store(defaults, QStringLiteral("reader-1"))
    {
        // The constructor body runs after the member initialisers, so the fakes and the store
        // already exist when they are put in here.
        HomeViewModel::Services services;
        services.comicService = comicService;
        services.recommendationService = recommendationService;
        services.engagementService = engagementService;
        services.readingHistoryService = historyService;
        services.adService = adService;
        // The view model gets the plain address of the store and doesn't own it, so the store must
        // outlive the view model.
        services.progressStore = &store;
        viewModel = std::make_unique<HomeViewModel>(std::move(services));
    }

    /// Every fetch answers at once with these values.
    void answerAll(QList<ReadingHistoryItem> history, QList<Comic> recommended, QList<Comic> latest,
        QList<Comic> ranked, std::optional<Ad> sponsored)
    {
        // An answer set this way serves later calls too, until the test sets something else:
        // several tests call answerAll once and load twice.
        historyService->listReadingHistoriesCalls.answer(historyPage(std::move(history)));
        recommendationService->getHomeRecommendationsCalls.answer(recommendations(std::move(recommended)));
        comicService->listComicsCalls.answer(comicList(std::move(latest)));
        engagementService->getLeaderboardCalls.answer(ranking(std::move(ranked)));
        adService->fetchAdCalls.answer(std::move(sponsored));
    }

    // The four list requests fail with differing kinds of error, so the texts checked afterwards
    // can't depend on one kind. The ad request isn't made to fail; it answers with no ad, which is
    // the case the view model has to handle there.
    void failAll()
    {
        historyService->listReadingHistoriesCalls.failWith(APIError::serverError(500));
        recommendationService->getHomeRecommendationsCalls.failWith(APIError::networkError(QStringLiteral("down")));
        comicService->listComicsCalls.failWith(APIError::serverError(503));
        engagementService->getLeaderboardCalls.failWith(APIError::decodingError(QStringLiteral("bad")));
        adService->fetchAdCalls.answer(std::nullopt);
    }

    // A call for which no answer, failure or gate was set stays pending until the test releases
    // it. The first test relies on this and sets nothing before it loads.
    std::shared_ptr<FakeComicService> comicService = std::make_shared<FakeComicService>();
    std::shared_ptr<FakeRecommendationService> recommendationService = std::make_shared<FakeRecommendationService>();
    std::shared_ptr<FakeEngagementService> engagementService = std::make_shared<FakeEngagementService>();
    std::shared_ptr<FakeReadingHistoryService> historyService = std::make_shared<FakeReadingHistoryService>();
    std::shared_ptr<FakeAdService> adService = std::make_shared<FakeAdService>();
    // The order of these last three members matters. The store is constructed from defaults, so
    // defaults comes first; the view model holds the store's address, so it comes last and, as
    // members are destroyed in reverse order, goes first.
    InMemoryUserDefaults defaults;
    ReadingProgressStore store;
    std::unique_ptr<HomeViewModel> viewModel;
};

TEST_F(HomeViewModelTest, LoadAsksForAllFiveAtOnceAndShowsNothingUntilTheLastAnswers)
{
    // The task is kept and not awaited yet: awaiting it here would wait for answers that this test
    // gives only further down.
    auto task = viewModel->loadTask();
    // All five are out before any answer.
    ASSERT_EQ(historyService->listReadingHistoriesCalls.pendingCount(), 1);
    ASSERT_EQ(recommendationService->getHomeRecommendationsCalls.pendingCount(), 1);
    ASSERT_EQ(comicService->listComicsCalls.pendingCount(), 1);
    ASSERT_EQ(engagementService->getLeaderboardCalls.pendingCount(), 1);
    ASSERT_EQ(adService->fetchAdCalls.pendingCount(), 1);
    // The rankings come from the general leaderboard request; the one for bookmarks must not be
    // sent.
    EXPECT_EQ(engagementService->getBookmarkLeaderboardCalls.count(), 0);

    // Five history entries are asked for, against ten recommendations and ten latest comics, and
    // the optional second argument is empty in both of these requests.
    EXPECT_EQ(historyService->listReadingHistoriesCalls.lastArguments(), std::make_tuple(qint64(5), std::optional<QString>()));
    EXPECT_EQ(recommendationService->getHomeRecommendationsCalls.lastArguments(),
        std::make_tuple(qint64(10), std::optional<QString>()));
    const auto& latest = comicService->listComicsCalls.lastArguments();
    EXPECT_EQ(std::get<0>(latest), 10);
    EXPECT_EQ(std::get<1>(latest), std::nullopt);
    EXPECT_EQ(std::get<2>(latest), ComicSort::updated);
    EXPECT_EQ(std::get<3>(latest), std::nullopt);
    // Accepts both an absent value and an empty one, so either way of passing nothing for this
    // argument satisfies the test.
    EXPECT_FALSE(std::get<4>(latest).has_value() && !std::get<4>(latest)->isEmpty());
    EXPECT_EQ(std::get<5>(latest), std::nullopt);
    EXPECT_EQ(std::get<6>(latest), std::nullopt);
    EXPECT_EQ(std::get<7>(latest), std::nullopt);
    EXPECT_EQ(std::get<0>(engagementService->getLeaderboardCalls.lastArguments()), TimeWindow::last24h);
    EXPECT_EQ(std::get<0>(adService->fetchAdCalls.lastArguments()), QStringLiteral("zone_41"));

    // Answers in reverse order: nothing shows until the last one is in.
    adService->fetchAdCalls.release(ad(QStringLiteral("ad1")));
    engagementService->getLeaderboardCalls.release(ranking(comics(3, QStringLiteral("r"))));
    comicService->listComicsCalls.release(comicList({}));
    recommendationService->getHomeRecommendationsCalls.release(recommendations(comics(12)));
    // Four of the five answers are in by now, and even the sections whose own data has arrived
    // still count as loading, because the results are applied together.
    EXPECT_TRUE(viewModel->continueReading().isLoading());
    EXPECT_TRUE(viewModel->recommendations().isLoading());
    EXPECT_TRUE(viewModel->leaderboardPreview().isLoading());
    EXPECT_FALSE(viewModel->sponsoredAd());

    // 5 entries, 2 without their comic: 3 cards, in the service's order.
    historyService->listReadingHistoriesCalls.release(historyPage({ entry("a", "a1"), entry("b", "b1", false),
        entry("c", "c1"), entry("d", "d1", false), entry("e", "e1") }));
    await(std::move(task));

    ASSERT_TRUE(viewModel->continueReading().isLoaded());
    // The entries b1 and d1 came without a comic and are dropped; the other three keep their
    // relative order.
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), (QStringList { "a1", "c1", "e1" }));
    EXPECT_EQ(viewModel->continueReadingModel()->count(), 3);
    ASSERT_TRUE(viewModel->recommendations().isLoaded());
    // The reply brought 12 comics although 10 were asked for. The view model cuts the list itself,
    // leaving c0 to c9, and doesn't rely on the service to respect the limit.
    EXPECT_EQ(ids(viewModel->recommendations().items), ids(comics(10)));
    EXPECT_EQ(viewModel->recommendationsModel()->count(), 10);
    ASSERT_TRUE(viewModel->latestComics().isLoaded()); // an empty list is no error
    EXPECT_TRUE(viewModel->latestComics().items.isEmpty());
    ASSERT_TRUE(viewModel->leaderboardPreview().isLoaded());
    EXPECT_EQ(viewModel->leaderboardPreview().items.size(), 3);
    EXPECT_EQ(viewModel->sponsoredAd(), ad(QStringLiteral("ad1")));
    EXPECT_TRUE(viewModel->hasSponsoredAd());
}

// Loads twice on the same view model, first with success and then with failure, since what a
// failed section shows depends on whether it has entries from before.
TEST_F(HomeViewModelTest, EachPartFailsOnItsOwnAndAFailureAfterASuccessKeepsTheEntriesButClearsTheRest)
{
    answerAll({ entry("a", "a1") }, comics(2), comics(2), comics(2), ad(QStringLiteral("ad1")));
    await(viewModel->loadTask());
    ASSERT_EQ(viewModel->continueReading().items.size(), 1);
    ASSERT_TRUE(viewModel->sponsoredAd());

    failAll();
    // Created after the first load, so the signal for the ad's arrival isn't counted and only its
    // removal remains.
    QSignalSpy adChanged(viewModel.get(), &HomeViewModel::sponsoredAdChanged);
    await(viewModel->loadTask());
    // Continue reading is never in error, and a passing failure keeps the entries it showed.
    ASSERT_TRUE(viewModel->continueReading().isLoaded());
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), QStringList { "a1" });
    EXPECT_FALSE(viewModel->continueReadingSection()->isError());
    // Pairs the state in C++ with the section object of the same rail, so both views of one
    // failure are compared with the same text.
    const struct {
        const SectionState<Comic>& state;
        HomeSection* section;
        const char* text;
    } rails[] = {
        { viewModel->recommendations(), viewModel->recommendationsSection(), "Failed to load recommendations." },
        { viewModel->latestComics(), viewModel->latestComicsSection(), "Failed to load latest comics." },
        { viewModel->leaderboardPreview(), viewModel->leaderboardPreviewSection(), "Failed to load rankings." },
    };
    for (const auto& rail : rails) {
        SCOPED_TRACE(rail.text);
        ASSERT_TRUE(rail.state.isError());
        // The key is the untranslated English text. errorMessage() gives the same words here
        // because no translator is installed in this test.
        EXPECT_EQ(rail.state.error.key(), QByteArray(rail.text));
        EXPECT_TRUE(rail.section->isError());
        EXPECT_EQ(rail.section->errorMessage(), QString::fromLatin1(rail.text));
    }
    // No ad this time: the earlier one is gone.
    EXPECT_FALSE(viewModel->sponsoredAd());
    EXPECT_EQ(adChanged.count(), 1);
}

TEST_F(HomeViewModelTest, ErrorTextsFollowTheAppsLanguage)
{
    // The errors must exist before the language changes: the test is about texts already shown,
    // not about texts made under the new language.
    failAll();
    await(viewModel->loadTask());
    QSignalSpy changed(viewModel->recommendationsSection(), &HomeSection::errorMessageChanged);
    AppTranslator translator;
    ASSERT_TRUE(translator.loadLanguage(QStringLiteral("zh_Hans")));
    // Installing a translator makes Qt send a language change event to the application. The checks
    // that follow need no new load, so the sections must give the new text from the error they
    // already hold.
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(viewModel->recommendationsSection()->errorMessage(), QStringLiteral("推荐加载失败。"));
    EXPECT_EQ(viewModel->leaderboardPreviewSection()->errorMessage(), QStringLiteral("排行榜加载失败。"));
    // Asks for at least one signal, not exactly one, so repeated notifications for the same change
    // are allowed.
    EXPECT_GE(changed.count(), 1); // a text on screen changes with the language
    // Must happen before the local translator is destroyed, and it also returns the process to
    // English, which the other tests expect. The checks since the installation are EXPECTs, which
    // don't leave the test early, so this line is reached even if one fails.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(viewModel->recommendationsSection()->errorMessage(), QStringLiteral("Failed to load recommendations."));
}

TEST_F(HomeViewModelTest, RefreshShowsEveryPlaceholderUntilAllFiveHaveAnswered)
{
    answerAll({ entry("a", "a1") }, comics(2), comics(2), comics(2), ad(QStringLiteral("ad1")));
    await(viewModel->loadTask());

    // Only the history and recommendation requests are held back. The other three keep the answers
    // given above and reply at once, so the refresh waits for these two alone.
    historyService->listReadingHistoriesCalls.gate();
    recommendationService->getHomeRecommendationsCalls.gate();
    // The placeholders and the refreshing flag are set before the call returns, with no turn of
    // the event loop. A plain load differs: it leaves the rows of the rails in place, as the test
    // with the same comics shows.
    auto task = viewModel->refreshTask();
    EXPECT_TRUE(viewModel->isRefreshing());
    EXPECT_TRUE(viewModel->continueReading().isLoading());
    EXPECT_TRUE(viewModel->recommendations().isLoading());
    EXPECT_TRUE(viewModel->latestComics().isLoading());
    EXPECT_TRUE(viewModel->leaderboardPreview().isLoading());
    EXPECT_FALSE(viewModel->sponsoredAd());

    // Three have answered at once, one more now: still all placeholders.
    recommendationService->getHomeRecommendationsCalls.release(recommendations(comics(4)));
    EXPECT_TRUE(viewModel->latestComics().isLoading());
    EXPECT_TRUE(viewModel->recommendations().isLoading());
    historyService->listReadingHistoriesCalls.release(historyPage({ entry("b", "b1") }));
    await(std::move(task));
    EXPECT_FALSE(viewModel->isRefreshing());
    EXPECT_EQ(viewModel->recommendations().items.size(), 4);
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), QStringList { "b1" });
    // The ad was cleared at the start of the refresh and is back now, because its fake still holds
    // the first answer.
    EXPECT_TRUE(viewModel->sponsoredAd());
}

TEST_F(HomeViewModelTest, AnOlderLoadFinishingLastIsDropped)
{
    comicService->listComicsCalls.gate();
    answerAll({}, comics(1), {}, {}, std::nullopt);
    // Has to follow answerAll, which sets an answer for this request as well. Without the gate
    // here both loads would finish at once and there would be no older reply to arrive late.
    comicService->listComicsCalls.gate();
    auto first = viewModel->loadTask();
    auto second = viewModel->loadTask();
    // Index 1 is the request of the second load, so the newer load finishes while the first one is
    // still waiting. The release() further down then answers the request that is left.
    comicService->listComicsCalls.releaseAt(1, comicList(comics(2, QStringLiteral("new"))));
    await(std::move(second));
    comicService->listComicsCalls.release(comicList(comics(2, QStringLiteral("old"))));
    await(std::move(first));
    // The old reply arrived last and still changed nothing: what counts is the order in which the
    // loads started, not the order of their replies.
    EXPECT_EQ(ids(viewModel->latestComics().items), (QStringList { "new0", "new1" }));
}

TEST_F(HomeViewModelTest, ReloadingContinueReadingTouchesNothingElse)
{
    answerAll({ entry("a", "a1") }, comics(2), comics(2), comics(2), ad(QStringLiteral("ad1")));
    await(viewModel->loadTask());
    // Taken after the full load, so the comparison at the end shows whether the two reloads sent a
    // further request for recommendations.
    const int recommendationCalls = int(recommendationService->getHomeRecommendationsCalls.count());

    historyService->listReadingHistoriesCalls.gate();
    auto reload = viewModel->reloadContinueReadingTask();
    // No placeholder in between: the old cards stay.
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), QStringList { "a1" });
    historyService->listReadingHistoriesCalls.release(historyPage({ entry("b", "b2"), entry("a", "a1") }));
    await(std::move(reload));
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), (QStringList { "b2", "a1" }));

    // A second reload, now failing. The cards of the first reload must stay, so a failure here
    // neither empties the section nor restores the earlier single card.
    historyService->listReadingHistoriesCalls.failWith(APIError::serverError(500));
    await(viewModel->reloadContinueReadingTask());
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), (QStringList { "b2", "a1" }));
    EXPECT_EQ(recommendationService->getHomeRecommendationsCalls.count(), recommendationCalls);
    EXPECT_EQ(viewModel->recommendations().items.size(), 2);
    EXPECT_TRUE(viewModel->sponsoredAd());
}

TEST_F(HomeViewModelTest, DeletingRemovesEveryEntryOfTheComicOnlyWhenTheServiceSucceeds)
{
    // Comic a has two entries with one of comic b between them, so removing only the first match,
    // or only neighbouring ones, would be noticed.
    answerAll({ entry("a", "a1"), entry("b", "b1"), entry("a", "a2") }, {}, {}, {}, std::nullopt);
    await(viewModel->loadTask());

    // The order of the cases matters, as they share one view model: the two that must leave the
    // list alone come first, and the success, which removes entries for good, comes last.
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool result;
        QStringList left;
    } cases[] = {
        { "request fails", [&] { historyService->deleteReadingHistoryCalls.failWith(APIError::serverError(500)); }, false,
            { "a1", "b1", "a2" } },
        { "success false", [&] { historyService->deleteReadingHistoryCalls.answer({ false, 0 }); }, false,
            { "a1", "b1", "a2" } },
        { "success", [&] { historyService->deleteReadingHistoryCalls.answer({ true, 2 }); }, true, { "b1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The result is true only if the service reports success. A reply that arrives but says
        // false counts as a failure, just like a request that didn't get through.
        EXPECT_EQ(await(viewModel->deleteContinueReadingTask(QStringLiteral("a"))), c.result);
        EXPECT_EQ(episodeIds(viewModel->continueReading().items), c.left);
        // The model is compared as well as the state, because the cards are drawn from the model
        // and both have to lose the same entries.
        EXPECT_EQ(viewModel->continueReadingModel()->count(), c.left.size());
    }
    EXPECT_EQ(std::get<0>(historyService->deleteReadingHistoryCalls.lastArguments()), QStringLiteral("a"));
    // The one call counted is that of the load at the start, so the new list comes from removing
    // entries locally.
    EXPECT_EQ(historyService->listReadingHistoriesCalls.count(), 1) << "nothing is fetched after a deletion";
}

TEST_F(HomeViewModelTest, DeletingWhileLoadingLeavesThePlaceholdersAndAnOlderReplyCannotBringItBack)
{
    // No load has run yet, so the section is still in its first loading state. The deletion
    // succeeds, but must not turn that into a loaded, empty list.
    historyService->deleteReadingHistoryCalls.answer({ true, 1 });
    EXPECT_TRUE(await(viewModel->deleteContinueReadingTask(QStringLiteral("a"))));
    EXPECT_TRUE(viewModel->continueReading().isLoading());

    // A reload sent before the deletion answers after it.
    historyService->listReadingHistoriesCalls.gate();
    // This request is sent before comic b is deleted, so its reply still contains b1. The view
    // model has to filter that entry out when the reply comes in, while c1 passes through.
    auto reload = viewModel->reloadContinueReadingTask();
    EXPECT_TRUE(await(viewModel->deleteContinueReadingTask(QStringLiteral("b"))));
    historyService->listReadingHistoriesCalls.release(historyPage({ entry("b", "b1"), entry("c", "c1") }));
    await(std::move(reload));
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), QStringList { "c1" });

    // A fetch sent after the deletion shows the comic again (it was read since).
    historyService->listReadingHistoriesCalls.answer(historyPage({ entry("b", "b2") }));
    await(viewModel->reloadContinueReadingTask());
    EXPECT_EQ(episodeIds(viewModel->continueReading().items), QStringList { "b2" });
}

TEST_F(HomeViewModelTest, AFailedDeletionRaisesTheAlertUntilDismissedAndAgainNextTime)
{
    answerAll({ entry("a", "a1") }, {}, {}, {}, std::nullopt);
    await(viewModel->loadTask());
    historyService->deleteReadingHistoryCalls.failWith(APIError::serverError(500));
    // The second round uses the same failure and the same text. It shows that dismissing really
    // clears the message, so that an equal one can be raised again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        viewModel->deleteContinueReading(QStringLiteral("a"));
        // deleteContinueReading() gives back no task to await, so the test runs the event loop
        // until the message appears, for at most two seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewModel->deleteErrorMessage().isEmpty(); }, 2000));
        EXPECT_EQ(viewModel->deleteErrorMessage(), QStringLiteral("Failed to delete reading history."));
        EXPECT_EQ(viewModel->continueReading().items.size(), 1);
        viewModel->dismissDeleteError();
        EXPECT_TRUE(viewModel->deleteErrorMessage().isEmpty());
    }
}

TEST_F(HomeViewModelTest, ACardTapSavesItsPositionStampedNowBeforeTheReaderOpens)
{
    ReadingHistoryItem item = entry("a", "a1");
    // Page 7 of 30 differs from the 4 of 20 that entry() sets, so the values saved later must come
    // from this card.
    item.pageIndex = 7;
    item.totalPages = 30;
    answerAll({ item }, {}, {}, {}, std::nullopt);
    await(viewModel->loadTask());
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00Z"), Qt::ISODate);
    // The fixed clock makes the saved timestamp exact, so the whole record can be compared for
    // equality.
    viewModel->setClock([now] { return now; });

    // There is one card, so index 1 is out of range: the result is an empty map and nothing is
    // saved. The next line depends on this call coming before the valid tap.
    EXPECT_TRUE(viewModel->continueReadingTapped(1).isEmpty());
    EXPECT_FALSE(store.get(QStringLiteral("a")));
    const QVariantMap reader = viewModel->continueReadingTapped(0);
    EXPECT_EQ(reader.value(QStringLiteral("episodeId")).toString(), QStringLiteral("a1"));
    EXPECT_EQ(reader.value(QStringLiteral("comicId")).toString(), QStringLiteral("a"));
    EXPECT_EQ(reader.value(QStringLiteral("totalPages")).toLongLong(), 30);
    const auto saved = store.get(QStringLiteral("a"));
    ASSERT_TRUE(saved);
    // The time is that of the tap, since the entry has no lastReadAt. The last field, pending, is
    // left out and so takes its default in the expected record.
    EXPECT_EQ(*saved, (ReadingProgressStore::Progress { QStringLiteral("a"), QStringLiteral("a1"), 12,
                          QStringLiteral("Episode a1"), 7, 30, ReadingProgressStore::timestampFrom(now) }));
}

// The card holds the service's entry. It hands the reader the episode's order and title, and it
// takes the place of the device's position only where that one is older and the service has it:
// a pending or newer position of the device is where the reader resumes.
TEST_F(HomeViewModelTest, ACardTapKeepsAPendingOrNewerPositionOfTheDevice)
{
    ReadingHistoryItem item = entry("a", "a1");
    item.pageIndex = 2;
    // Lies between the two device times used below, 08:00 and 09:30, so one is older than the card
    // and the other newer. The clock at 10:00 is later than all of them.
    item.lastReadAt = QStringLiteral("2026-12-14T09:00:00Z");
    answerAll({ item }, {}, {}, {}, std::nullopt);
    await(viewModel->loadTask());
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00Z"), Qt::ISODate);
    viewModel->setClock([now] { return now; });
    const auto at = [](const char* time) {
        return ReadingProgressStore::timestampFrom(QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate));
    };
    struct Case {
        const char* name;
        std::optional<ReadingProgressStore::Progress> onDevice;
        qint64 resumedPage;
    };
    // Same episode, order, title and total as the card, so the page shows whose position won: 2 is
    // the card's, 1 or 8 the device's.
    const auto device = [](qint64 page, double timestamp, bool pending) {
        return ReadingProgressStore::Progress { QStringLiteral("a"), QStringLiteral("a1"), 12,
            QStringLiteral("Episode a1"), page, 20, timestamp, pending };
    };
    // At 08:00 the device is older than the card's 09:00, so the card's page 2 replaces page 1;
    // the same time with pending set keeps page 8, because that flag outweighs age. At 09:30 the
    // device is newer and keeps page 8 without the flag.
    const Case cases[] = {
        { "nothing on the device", std::nullopt, 2 },
        { "older, the service has it", device(1, at("2026-12-14T08:00:00Z"), false), 2 },
        { "pending, though older", device(8, at("2026-12-14T08:00:00Z"), true), 8 },
        { "newer, the service has it", device(8, at("2026-12-14T09:30:00Z"), false), 8 },
    };
    for (const Case& c : cases) {
        // Clears what the previous round left. A tap saves a position stamped 10:00, which would
        // be newer than the card and decide the next round.
        store.remove(QStringLiteral("a"));
        if (c.onDevice)
            store.save(*c.onDevice);
        const QVariantMap reader = viewModel->continueReadingTapped(0);
        EXPECT_EQ(reader.value(QStringLiteral("episodeOrder")).toLongLong(), 12) << c.name;
        EXPECT_EQ(reader.value(QStringLiteral("episodeTitle")).toString(), QStringLiteral("Episode a1")) << c.name;
        const auto kept = store.get(QStringLiteral("a"));
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->pageIndex, c.resumedPage) << c.name;
        // Holds for the last two cases only. There the whole record must be untouched, including
        // its timestamp and its pending flag: a tap that stamped it anew or marked it as sent
        // would fail here.
        if (c.onDevice && c.resumedPage == c.onDevice->pageIndex) {
            EXPECT_EQ(*kept, *c.onDevice) << c.name;
        }
    }
}

// A card shows where the reader would resume: the device's place where the service has not heard
// of it yet or it is newer, the service's otherwise.
TEST_F(HomeViewModelTest, ContinueReadingShowsThePlaceOfTheDeviceTheServiceHasNotHeardOf)
{
    ReadingHistoryItem item = entry("a", "a1");
    item.pageIndex = 2;
    item.lastReadAt = QStringLiteral("2026-12-14T09:00:00Z");
    const auto at = [](const char* time) {
        return ReadingProgressStore::timestampFrom(QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate));
    };
    // Here the device is in another episode, a2 of order 13, while the service has a1. The card
    // must therefore take over the episode along with the page, not just the page number.
    const auto device = [](qint64 page, double timestamp, bool pending) {
        return ReadingProgressStore::Progress { QStringLiteral("a"), QStringLiteral("a2"), 13,
            QStringLiteral("Episode a2"), page, 20, timestamp, pending };
    };
    struct Case {
        const char* name;
        std::optional<ReadingProgressStore::Progress> onDevice;
        const char* shownEpisode;
        qint64 shownPage;
    };
    // The same rule as for a tap, now seen on the card: page 2 of a1 unless the device's place is
    // unsent or later than 09:00, and then page 8 of a2.
    const Case cases[] = {
        { "nothing on the device", std::nullopt, "a1", 2 },
        { "older, the service has it", device(1, at("2026-12-14T08:00:00Z"), false), "a1", 2 },
        { "unsent, though older", device(8, at("2026-12-14T08:00:00Z"), true), "a2", 8 },
        { "newer", device(8, at("2026-12-14T09:30:00Z"), false), "a2", 8 },
    };
    for (const Case& c : cases) {
        // Each round must start with an empty store, or the first case would not be the only one
        // without a device position.
        store.remove(QStringLiteral("a"));
        if (c.onDevice)
            store.save(*c.onDevice);
        historyService->listReadingHistoriesCalls.answer(historyPage({ item }));
        // The device's place is taken into account when the list is loaded, so every round reloads
        // after changing the store.
        await(viewModel->reloadContinueReadingTask());
        // One entry, not two: the device's place replaces the service's entry for that comic and
        // isn't added beside it.
        ASSERT_EQ(viewModel->continueReading().items.size(), 1) << c.name;
        EXPECT_EQ(viewModel->continueReading().items.first().episodeId, QString::fromLatin1(c.shownEpisode)) << c.name;
        EXPECT_EQ(viewModel->continueReading().items.first().pageIndex, c.shownPage) << c.name;
    }
}

TEST_F(HomeViewModelTest, AReloadWithTheSameComicsKeepsTheRailsRows)
{
    answerAll({ entry("a", "a1") }, comics(5), comics(5), comics(5), std::nullopt);
    await(viewModel->loadTask());
    HomeComicListModel* rail = viewModel->recommendationsModel();
    // Read after the first load, so filling the empty model isn't counted. The model's own counter
    // and the modelReset signal are then checked separately.
    const int resets = rail->resetCount();
    QSignalSpy reset(rail, &QAbstractItemModel::modelReset);
    QSignalSpy cardsReset(viewModel->continueReadingModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(rail, &QAbstractItemModel::dataChanged);

    await(viewModel->loadTask());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(cardsReset.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // The same comics with a new counter change in place.
    QList<Comic> updated = comics(5);
    // Only c2 differs from what the rail shows. The expected result is one dataChanged and no
    // reset, since a reset would make a view rebuild its rows.
    updated[2].totalReads = 99;
    recommendationService->getHomeRecommendationsCalls.answer(recommendations(updated));
    await(viewModel->loadTask());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rail->resetCount(), resets);

    // Other comics do replace the rows.
    recommendationService->getHomeRecommendationsCalls.answer(recommendations(comics(5, QStringLiteral("x"))));
    await(viewModel->loadTask());
    EXPECT_EQ(reset.count(), 1);
}

TEST(HomeTransitionEntries, CountOccurrencesWithinOneRail)
{
    // The hash is passed in and updated by the call: for each comic id it holds how often that id
    // has occurred. An empty list leaves it empty.
    QHash<QString, int> counts;
    EXPECT_TRUE(transitionEntries({}, counts, HomeComicRail::forYou).isEmpty());
    EXPECT_TRUE(counts.isEmpty());

    const QList<Comic> list { comic("a"), comic("b"), comic("a"), comic("a") };
    const auto entries = transitionEntries(list, counts, HomeComicRail::rankings);
    QStringList texts;
    for (const auto& e : entries)
        texts.append(e.sourceID.text());
    // The number at the end is how many times the id came earlier in the list. For a, b, a, a that
    // gives 0, 0, 1, 2, which keeps the ids unique although one comic appears three times.
    EXPECT_EQ(texts, (QStringList { "rankings:a:0", "rankings:b:0", "rankings:a:1", "rankings:a:2" }));
    EXPECT_EQ(counts.value(QStringLiteral("a")), 3);

    // The same comic on another rail has another source id.
    QHash<QString, int> fresh;
    const auto other = transitionEntries({ comic("a") }, fresh, HomeComicRail::forYou);
    EXPECT_NE(other.first().sourceID, entries.first().sourceID);
    EXPECT_EQ(other.first().sourceID.text(), QStringLiteral("forYou:a:0"));
}

TEST(ContinueReadingCardRules, FractionAndPageNumber)
{
    // The fraction is (pageIndex + 1) / totalPages, kept within 0 and 1: 1/20 is 0.05, 26/20
    // becomes 1 and -2/20 becomes 0. A total of 0 gives 0 instead of a division by zero. The page
    // number is the index plus one without such limits, hence 26 of 20 and -2. At the largest
    // qint64 adding one would overflow, so the number stays at that maximum.
    const struct {
        qint64 pageIndex, totalPages;
        double fraction;
        qint64 page;
    } cases[] = {
        { 0, 20, 0.05, 1 },
        { 4, 0, 0.0, 5 },
        { 25, 20, 1.0, 26 },
        { 19, 20, 1.0, 20 },
        { -3, 20, 0.0, -2 },
        { std::numeric_limits<qint64>::max(), 20, 1.0, std::numeric_limits<qint64>::max() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageIndex);
        EXPECT_DOUBLE_EQ(continueReadingFraction(c.pageIndex, c.totalPages), c.fraction);
        EXPECT_EQ(continueReadingPageNumber(c.pageIndex), c.page);
    }
}

} // namespace
