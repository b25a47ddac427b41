// The reader's view model with gated fakes: opening, resume, paging, saving, leaving, switching
// and the bars, with time moved by hand.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIError.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "ReaderTestSupport.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;
using namespace std::chrono_literals;

namespace {

class ReaderViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // By default the service has no history for the comic and keeps every position.
        history->getReadingHistoryCalls.failWith(APIError::notFound());
        history->upsertReadingHistoryCalls.answer(ReadingHistoryItem {});
        ads->fetchAdCalls.answer(std::nullopt);
    }

    std::unique_ptr<ReaderViewModel> makeViewModel(const QString& episodeId = QStringLiteral("ep-1"),
        qint64 totalPages = 30, bool withHistory = true, const QString& openersComicId = QString())
    {
        ReaderViewModel::Dependencies dependencies;
        dependencies.episodeId = episodeId;
        dependencies.comicId = openersComicId;
        dependencies.totalPages = totalPages;
        dependencies.episodeService = episodes;
        dependencies.adService = ads;
        dependencies.engagementTracker = &tracker;
        dependencies.readingProgressStore = &store;
        if (withHistory) {
            dependencies.readingHistoryService = history;
            dependencies.progressUploader = uploader; // the app's, which outlives every reader
        }
        dependencies.userDefaults = &defaults;
        dependencies.environment = time.environment();
        dependencies.fetchPictureAhead = [this](const QString& mediaUrl) { fetchedAhead.append(mediaUrl); };
        return std::make_unique<ReaderViewModel>(std::move(dependencies));
    }

    /// Opens the episode with every fetch answered at once; later page batches wait for release.
    void open(ReaderViewModel& viewModel, const ComicPagesListData& firstPages, const ReaderContext& context)
    {
        episodes->getComicPagesCalls.gate();
        episodes->getReaderContextCalls.answer(context);
        auto loading = viewModel.load();
        ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
        episodes->getComicPagesCalls.release(firstPages);
        await(std::move(loading));
        ASSERT_FALSE(viewModel.isLoading());
        ASSERT_FALSE(viewModel.hasError()) << qPrintable(viewModel.errorText());
    }

    void saveDevicePosition(const QString& episodeId, qint64 pageIndex, qint64 totalPages = 30)
    {
        ReadingProgressStore::Progress progress;
        progress.comicId = QStringLiteral("comic-1");
        progress.episodeId = episodeId;
        progress.pageIndex = pageIndex;
        progress.totalPages = totalPages;
        store.save(progress);
    }

    QList<qint64> upsertedPages() const
    {
        QList<qint64> result;
        for (const auto& call : history->upsertReadingHistoryCalls.calls())
            result.append(std::get<1>(call).pageIndex);
        return result;
    }

    std::shared_ptr<FakeEpisodeService> episodes = std::make_shared<FakeEpisodeService>();
    std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
    std::shared_ptr<FakeReadingHistoryService> history = std::make_shared<FakeReadingHistoryService>();
    std::shared_ptr<ProgressUploader> uploader = std::make_shared<ProgressUploader>(history);
    FakeEngagementTracker tracker;
    InMemoryUserDefaults defaults;
    ReadingProgressStore store { defaults, QStringLiteral("reader-1") };
    ManualTime time;
    QStringList fetchedAhead; // pictures the view model asked to have downloaded ahead
};

Ad makeAd(const QString& title)
{
    return { title, QStringLiteral("https://ads.test/landing"), QStringLiteral("https://ads.test/%1.jpg").arg(title) };
}

// ---- settings ----

TEST_F(ReaderViewModelTest, SettingsAreReadWithExactSpellingAndWrittenOnEveryAssignment)
{
    {
        auto viewModel = makeViewModel();
        EXPECT_EQ(viewModel->readerMode(), ReaderViewModel::ReaderMode::Vertical);
        EXPECT_EQ(viewModel->imageQuality(), ReaderViewModel::ImageQuality::Standard);
        EXPECT_EQ(viewModel->horizontalReadingDirection(), ReaderViewModel::HorizontalReadingDirection::LeftToRight);
        EXPECT_TRUE(defaults.values().isEmpty()) << "nothing is written at construction";
    }

    defaults.setValue(ReaderViewModel::readerModeKey(), QStringLiteral("Horizontal"));
    defaults.setValue(ReaderViewModel::imageQualityKey(), QStringLiteral("hd"));
    defaults.setValue(ReaderViewModel::horizontalReadingDirectionKey(), QStringLiteral("rightToLeft"));
    auto viewModel = makeViewModel();
    EXPECT_EQ(viewModel->readerMode(), ReaderViewModel::ReaderMode::Vertical) << "another letter case is not a match";
    EXPECT_EQ(viewModel->imageQuality(), ReaderViewModel::ImageQuality::Hd);
    EXPECT_EQ(viewModel->horizontalReadingDirection(), ReaderViewModel::HorizontalReadingDirection::RightToLeft);

    QSignalSpy modeChanges(viewModel.get(), &ReaderViewModel::readerModeChanged);
    viewModel->setReaderMode(ReaderViewModel::ReaderMode::Vertical);
    EXPECT_EQ(modeChanges.count(), 0);
    EXPECT_EQ(defaults.string(ReaderViewModel::readerModeKey()), QStringLiteral("vertical")) << "rewritten all the same";
    viewModel->setReaderMode(ReaderViewModel::ReaderMode::Horizontal);
    EXPECT_EQ(modeChanges.count(), 1);
    EXPECT_EQ(defaults.string(ReaderViewModel::readerModeKey()), QStringLiteral("horizontal"));
}

// ---- opening ----

TEST_F(ReaderViewModelTest, OpeningStartsAllFourFetchesBeforeAnyFinishes)
{
    ads->fetchAdCalls.gate();
    auto viewModel = makeViewModel();
    auto loading = viewModel->load();

    ASSERT_EQ(episodes->getComicPagesCalls.count(), 1);
    ASSERT_EQ(episodes->getReaderContextCalls.count(), 1);
    ASSERT_EQ(ads->fetchAdCalls.count(), 2);
    EXPECT_EQ(episodes->getComicPagesCalls.arguments(0),
        std::make_tuple(QStringLiteral("ep-1"), qint64(25), std::optional<QString>()));
    EXPECT_EQ(episodes->getReaderContextCalls.arguments(0), std::make_tuple(QStringLiteral("ep-1"), qint64(3), qint64(3)));
    EXPECT_EQ(std::get<0>(ads->fetchAdCalls.arguments(0)), QStringLiteral("zone_47"));
    EXPECT_EQ(std::get<0>(ads->fetchAdCalls.arguments(1)), QStringLiteral("zone_48"));

    // Answers in reverse order: nothing is applied until all four are in.
    ads->fetchAdCalls.releaseAt(1, makeAd(QStringLiteral("end")));
    ads->fetchAdCalls.release(makeAd(QStringLiteral("start")));
    episodes->getReaderContextCalls.release(makeContext(QStringLiteral("ep-1"), 40));
    EXPECT_TRUE(viewModel->isLoading());
    EXPECT_EQ(viewModel->pageCount(), 0);
    episodes->getComicPagesCalls.release(makeBatch(0, 25, QStringLiteral("t1")));
    await(std::move(loading));

    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->pageCount(), 25);
    EXPECT_EQ(viewModel->pagesNextToken(), QStringLiteral("t1"));
    EXPECT_EQ(viewModel->totalPagesCount(), 40) << "the context's page count wins";
    EXPECT_EQ(viewModel->startAd()->title, QStringLiteral("start"));
    EXPECT_EQ(viewModel->endAd()->title, QStringLiteral("end"));
    EXPECT_EQ(viewModel->episodeTitle(), QStringLiteral("Episode ep-1"));
    EXPECT_TRUE(store.isEpisodeRead(QStringLiteral("comic-1"), QStringLiteral("ep-1")));
    ASSERT_EQ(tracker.startSessionCalls.count(), 1);
    EXPECT_EQ(tracker.startSessionCalls.arguments(0),
        std::make_tuple(QStringLiteral("comic-1"), QStringLiteral("ep-1"), qint64(40)));
}

TEST_F(ReaderViewModelTest, NoPagesIsAnErrorThatKeepsTheAds)
{
    struct Case {
        const char* name;
        bool fails;
    };
    for (const Case& c : { Case { "empty list", false }, Case { "failed fetch", true } }) {
        SCOPED_TRACE(c.name);
        ads->fetchAdCalls.answer(makeAd(QStringLiteral("any")));
        if (c.fails)
            episodes->getComicPagesCalls.failWith(APIError::serverError());
        else
            episodes->getComicPagesCalls.answer(ComicPagesListData {});
        episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 30));
        auto viewModel = makeViewModel(QStringLiteral("ep-1"), 12);
        await(viewModel->load());

        EXPECT_FALSE(viewModel->isLoading());
        EXPECT_EQ(viewModel->error(), QStringLiteral("Failed to load pages."));
        EXPECT_TRUE(viewModel->hasStartAd());
        EXPECT_TRUE(viewModel->hasEndAd());
        EXPECT_FALSE(viewModel->hasReaderContext()) << "nothing else is taken from a failed load";
        EXPECT_EQ(viewModel->totalPagesCount(), 12);
    }
    EXPECT_EQ(tracker.startSessionCalls.count(), 0);
}

TEST_F(ReaderViewModelTest, WithoutAContextThePagesShowButNothingStartsOrSaves)
{
    saveDevicePosition(QStringLiteral("ep-1"), 12);
    episodes->getComicPagesCalls.answer(makeBatch(0, 25, QStringLiteral("t1")));
    episodes->getReaderContextCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    auto viewModel = makeViewModel(QStringLiteral("ep-1"), 17);
    await(viewModel->load());

    EXPECT_FALSE(viewModel->hasError());
    EXPECT_EQ(viewModel->pageCount(), 25);
    EXPECT_EQ(viewModel->currentPageIndex(), 0) << "no resume";
    EXPECT_EQ(viewModel->totalPagesCount(), 17);
    EXPECT_EQ(history->getReadingHistoryCalls.count(), 0);
    EXPECT_FALSE(store.isEpisodeRead(QStringLiteral("comic-1"), QStringLiteral("ep-1")));
    EXPECT_EQ(tracker.startSessionCalls.count(), 0);

    viewModel->didViewPage(2);
    viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Background);
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), 0);
    EXPECT_EQ(tracker.trackPageViewedCalls.count(), 0) << "no page goes into a session of another episode";
    EXPECT_EQ(store.get(QStringLiteral("comic-1"))->pageIndex, 12);
}

// A turn made while the context is being asked for again is not lost when that ask fails: it
// asks once more at once, rather than at the next turn (which may be the last).
TEST_F(ReaderViewModelTest, ATurnDuringAFailingAskForTheContextAsksAgainWhenItFails)
{
    episodes->getComicPagesCalls.answer(makeBatch(0, 25, QStringLiteral("t1")));
    episodes->getReaderContextCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    auto viewModel = makeViewModel(QStringLiteral("ep-1"), 25);
    await(viewModel->load());
    ASSERT_FALSE(viewModel->hasReaderContext());
    const qsizetype asked = episodes->getReaderContextCalls.count();

    episodes->getReaderContextCalls.gate();
    viewModel->didViewPage(1);
    ASSERT_EQ(episodes->getReaderContextCalls.pendingCount(), 1);
    viewModel->didViewPage(2); // while that ask is on its way: no second one beside it
    EXPECT_EQ(episodes->getReaderContextCalls.pendingCount(), 1);

    episodes->getReaderContextCalls.fail(APIError::networkError(QStringLiteral("offline")));
    ASSERT_EQ(episodes->getReaderContextCalls.pendingCount(), 1) << "the turn's own ask";
    EXPECT_EQ(episodes->getReaderContextCalls.count(), asked + 2);
    episodes->getReaderContextCalls.release(makeContext(QStringLiteral("ep-1"), 25));
    EXPECT_TRUE(viewModel->hasReaderContext());
    EXPECT_EQ(viewModel->currentPageIndex(), 2);

    // A failure with no turn meanwhile waits for the next turn, as before.
    auto second = makeViewModel(QStringLiteral("ep-1"), 25);
    episodes->getReaderContextCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    await(second->load());
    episodes->getReaderContextCalls.gate();
    second->didViewPage(1);
    const qsizetype before = episodes->getReaderContextCalls.count();
    episodes->getReaderContextCalls.fail(APIError::networkError(QStringLiteral("offline")));
    EXPECT_EQ(episodes->getReaderContextCalls.count(), before);
    EXPECT_EQ(episodes->getReaderContextCalls.pendingCount(), 0);
}

TEST_F(ReaderViewModelTest, AnOlderLoadsResultsAreDropped)
{
    auto viewModel = makeViewModel();
    auto first = viewModel->load();
    auto second = viewModel->load();
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 2);

    episodes->getComicPagesCalls.releaseAt(1, makeBatch(0, 5, std::nullopt, QStringLiteral("new")));
    episodes->getReaderContextCalls.releaseAt(1, makeContext(QStringLiteral("ep-1"), 5));
    await(std::move(second));
    episodes->getComicPagesCalls.release(makeBatch(0, 9, QStringLiteral("old-token"), QStringLiteral("old")));
    episodes->getReaderContextCalls.release(makeContext(QStringLiteral("ep-1"), 9));
    await(std::move(first));

    EXPECT_EQ(viewModel->pages().first().id, QStringLiteral("new0"));
    EXPECT_EQ(viewModel->pageCount(), 5);
    EXPECT_EQ(viewModel->totalPagesCount(), 5);
    EXPECT_FALSE(viewModel->pagesNextToken());
}

// ---- resume ----

TEST_F(ReaderViewModelTest, ServerHistoryOfAnotherEpisodeMeansNoResume)
{
    saveDevicePosition(QStringLiteral("ep-1"), 12);
    ReadingHistorySummary summary;
    summary.episodeId = QStringLiteral("ep-9");
    summary.pageIndex = 20;
    history->getReadingHistoryCalls.answer(summary);
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30));

    EXPECT_EQ(std::get<0>(history->getReadingHistoryCalls.arguments(0)), QStringLiteral("comic-1"));
    EXPECT_FALSE(viewModel->isResuming());
    EXPECT_EQ(viewModel->currentPageIndex(), 0);
    EXPECT_EQ(time.pendingSleeps(), 0);
}

TEST_F(ReaderViewModelTest, ResumeAtPage12Of30SettlesOnItsTimeline)
{
    saveDevicePosition(QStringLiteral("ep-1"), 12);
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 30));

    EXPECT_TRUE(viewModel->isResuming());
    EXPECT_EQ(viewModel->highestPageSeen(), 12);
    EXPECT_EQ(viewModel->currentPageIndex(), 12);
    EXPECT_FALSE(viewModel->sliderPageRequest());

    // The views report the first page while they jump: ignored. A later page is taken.
    viewModel->didViewPage(0);
    EXPECT_EQ(viewModel->currentPageIndex(), 12);

    time.advance(99ms);
    EXPECT_FALSE(viewModel->sliderPageRequest());
    time.advance(1ms);
    EXPECT_EQ(viewModel->sliderPageRequest(), 12);
    viewModel->setSliderPageRequest(std::nullopt); // the view consumed it
    time.advance(299ms);
    EXPECT_TRUE(viewModel->isResuming());
    time.advance(1ms);
    EXPECT_FALSE(viewModel->isResuming());

    viewModel->didViewPage(13);
    EXPECT_EQ(viewModel->currentPageIndex(), 13);
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), 0) << "13 is neither a third page nor the last loaded";
}

TEST_F(ReaderViewModelTest, ResumeBeyondTheLoadedPagesLoadsBatchesFirst)
{
    struct Case {
        const char* name;
        std::optional<QString> tokenAfterBatch;
        qint64 landing;
    };
    for (const Case& c : { Case { "batches available", QStringLiteral("t2"), 40 }, Case { "no token left", std::nullopt, 40 } }) {
        SCOPED_TRACE(c.name);
        episodes = std::make_shared<FakeEpisodeService>();
        saveDevicePosition(QStringLiteral("ep-1"), 40, 60);
        auto viewModel = makeViewModel();
        open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 60));

        EXPECT_TRUE(viewModel->isResuming());
        EXPECT_EQ(viewModel->currentPageIndex(), 24) << "the last loaded page until the target is there";
        ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
        EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.arguments(1)), QStringLiteral("t1"));
        episodes->getComicPagesCalls.release(makeBatch(25, 25, c.tokenAfterBatch));

        EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0) << "page 40 is loaded: no further batch";
        EXPECT_EQ(viewModel->currentPageIndex(), c.landing);
        EXPECT_EQ(viewModel->sliderPageRequest(), c.landing);
        time.advance(400ms);
        EXPECT_FALSE(viewModel->isResuming());
    }
}

TEST_F(ReaderViewModelTest, ResumeStopsLoadingWhenABatchAddsNoPage)
{
    saveDevicePosition(QStringLiteral("ep-1"), 40, 60);
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 60));

    // The service answers the same pages again, with a token that would go on forever.
    episodes->getComicPagesCalls.release(makeBatch(0, 25, QStringLiteral("t1")));
    // The loop has ended: it lands on the last loaded page. Reporting that page near the end asks
    // for one more batch as any report would, and nothing asks again after that.
    EXPECT_EQ(viewModel->pageCount(), 25);
    EXPECT_EQ(viewModel->currentPageIndex(), 24);
    EXPECT_EQ(viewModel->sliderPageRequest(), 24);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
    episodes->getComicPagesCalls.release(makeBatch(0, 25, QStringLiteral("t1")));
    EXPECT_EQ(episodes->getComicPagesCalls.count(), 3);
    EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0);
}

// ---- reading ----

TEST_F(ReaderViewModelTest, PrefetchStartsWithinFivePagesOfTheEndOnce)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 60));

    viewModel->didViewPage(19);
    EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0);
    viewModel->didViewPage(20);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
    EXPECT_EQ(episodes->getComicPagesCalls.lastArguments(),
        std::make_tuple(QStringLiteral("ep-1"), qint64(25), std::optional<QString>(QStringLiteral("t1"))));
    viewModel->didViewPage(22);
    EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 1) << "one batch at a time";

    // Two pages already held come back in the batch: only the others are added.
    QList<ComicPage> batch = makePages(23, 2) + makePages(25, 25);
    episodes->getComicPagesCalls.release(ComicPagesListData { batch, QStringLiteral("t2") });
    EXPECT_EQ(viewModel->pageCount(), 50);
    EXPECT_EQ(viewModel->pages().at(25).id, QStringLiteral("p25"));
    EXPECT_EQ(viewModel->pagesNextToken(), QStringLiteral("t2"));
    EXPECT_FALSE(viewModel->isLoadingMorePages());
}

// A batch that fails does not end the episode: its token is kept, the failure is said where the
// missing pages start (no end ad, no next episode before them), and Retry or reading on to the
// last pages asks for the same batch again.
TEST_F(ReaderViewModelTest, AFailedBatchKeepsItsTokenUntilTheLastPageIsIn)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 32));
    EXPECT_FALSE(viewModel->pagesComplete());

    viewModel->didViewPage(20);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
    episodes->getComicPagesCalls.fail(APIError::serverError());
    EXPECT_EQ(viewModel->pagesNextToken(), QStringLiteral("t1"));
    EXPECT_TRUE(viewModel->morePagesFailed());
    EXPECT_EQ(viewModel->morePagesError(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_FALSE(viewModel->pagesComplete()) << "the episode is not over";
    EXPECT_EQ(viewModel->episodePageCount(), 32);

    // Reading on to the last pages asks again; so does Retry, for the same batch each time.
    viewModel->didViewPage(24);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), QStringLiteral("t1"));
    EXPECT_FALSE(viewModel->morePagesFailed()) << "asking again takes the failure away";
    episodes->getComicPagesCalls.fail(APIError::networkError(QStringLiteral("offline")));
    EXPECT_TRUE(viewModel->morePagesFailed());
    // A jump past the loaded pages while the service keeps failing lands on the last one loaded,
    // keeps the failure and does not keep asking.
    episodes->getComicPagesCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    const qsizetype asked = episodes->getComicPagesCalls.count();
    viewModel->jumpToPage(30);
    EXPECT_EQ(viewModel->currentPageIndex(), 24);
    EXPECT_TRUE(viewModel->morePagesFailed());
    EXPECT_LE(episodes->getComicPagesCalls.count() - asked, 2);

    episodes->getComicPagesCalls.gate();
    viewModel->retryMorePages();
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), QStringLiteral("t1"));
    episodes->getComicPagesCalls.release(makeBatch(25, 7, std::nullopt));
    EXPECT_EQ(viewModel->pageCount(), 32);
    EXPECT_FALSE(viewModel->morePagesFailed());
    EXPECT_TRUE(viewModel->pagesComplete());
}

// A batch that brings only pages already held, with a new token, adds no page that could come
// into view and ask for the next one: read to the last page, the reader would wait under a
// spinner for good. The next batch is asked for at once instead.
TEST_F(ReaderViewModelTest, ABatchOfPagesAlreadyHeldIsFollowedByTheNextAtOnce)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 32));
    viewModel->didViewPage(24);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);

    episodes->getComicPagesCalls.release(makeBatch(20, 5, QStringLiteral("t2")));
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1) << "the reader waits for a page turn that cannot come";
    EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), QStringLiteral("t2"));
    EXPECT_TRUE(viewModel->isLoadingMorePages());
    episodes->getComicPagesCalls.release(makeBatch(25, 7, std::nullopt));
    EXPECT_EQ(viewModel->pageCount(), 32);
    EXPECT_TRUE(viewModel->pagesComplete());
}

TEST_F(ReaderViewModelTest, ProgressIsSavedAtEveryThirdNewPageAndTheLastLoaded)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 10), makeContext(QStringLiteral("ep-1"), 10));

    for (int page : { 0, 1, 2, 3, 4, 5, 2, 3 })
        viewModel->didViewPage(page);
    // Each a moment after the turn that asks for it, in the order asked.
    EXPECT_EQ(upsertedPages(), (QList<qint64> { 2 })) << "the newest waits its moment";
    time.advance(ReaderViewModel::kProgressWriteDelay);
    EXPECT_EQ(upsertedPages(), (QList<qint64> { 2, 5 })) << "going back saves nothing";
    const auto turnedAt = time.wallStart() + time.elapsed();
    viewModel->didViewPage(9);
    time.advance(ReaderViewModel::kProgressWriteDelay);
    EXPECT_EQ(upsertedPages(), (QList<qint64> { 2, 5, 9 })) << "the last loaded page, though 10 is no multiple of 3";

    const auto saved = store.get(QStringLiteral("comic-1"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pageIndex, 9);
    EXPECT_EQ(saved->episodeId, QStringLiteral("ep-1"));
    const auto& [comicId, payload] = history->upsertReadingHistoryCalls.lastArguments();
    EXPECT_EQ(comicId, QStringLiteral("comic-1"));
    EXPECT_EQ(payload.episodeTitle, QStringLiteral("Episode ep-1"));
    EXPECT_EQ(payload.episodeOrder, 4);
    EXPECT_EQ(payload.totalPages, 10);
    // The time of the turn, not of the write.
    EXPECT_EQ(payload.clientTsMs, std::chrono::duration_cast<std::chrono::milliseconds>(turnedAt.time_since_epoch()).count());
    EXPECT_EQ(saved->timestamp, ReadingProgressStore::timestampFrom(turnedAt));

    // Every accepted report reaches the tracker, also pages seen before.
    EXPECT_EQ(tracker.trackPageViewedCalls.count(), 9);
}

TEST_F(ReaderViewModelTest, SavedPageIsClampedToTheEpisode)
{
    struct Case {
        qint64 pagesCount;
        qint64 page;
        qint64 saved;
    };
    for (const Case& c : { Case { 0, 5, 0 }, Case { 30, 40, 29 }, Case { 30, -3, 0 } }) {
        SCOPED_TRACE(testing::Message() << c.page << " of " << c.pagesCount);
        auto viewModel = makeViewModel();
        open(*viewModel, makeBatch(0, 3), makeContext(QStringLiteral("ep-1"), c.pagesCount));
        await(viewModel->saveProgress(c.page));
        EXPECT_EQ(store.get(QStringLiteral("comic-1"))->pageIndex, c.saved);
        EXPECT_EQ(upsertedPages().constLast(), c.saved);
    }
}

// The place a page turn asks to keep is written a moment later, so leaving right after the turn
// must still write it, and before what leaving saves: the device ends with the page the reader
// left on, and the service hears both in order.
TEST_F(ReaderViewModelTest, APlaceTakenJustBeforeLeavingIsWrittenFirst)
{
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<ReaderViewModel>&)> leave;
        QList<qint64> upserted;
        qint64 kept;
    };
    for (const Case& c : {
             Case { "back, after scrolling back up", [this](auto& viewModel) { await(viewModel->prepareForDismiss()); }, { 5, 3 }, 3 },
             Case { "the screen gone", [](auto& viewModel) { viewModel->handleDisappear(); }, { 5, 3 }, 3 },
             Case { "the app going to the background", [](auto& viewModel) {
                       viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Background); }, { 5, 3 }, 3 },
         }) {
        SCOPED_TRACE(c.name);
        store.remove(QStringLiteral("comic-1")); // no place to resume at
        const qsizetype before = upsertedPages().size();
        auto viewModel = makeViewModel();
        open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30));
        for (int page : { 4, 5, 3 })
            viewModel->didViewPage(page);
        c.leave(viewModel);
        EXPECT_EQ(upsertedPages().mid(before), c.upserted);
        const auto kept = store.get(QStringLiteral("comic-1"));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pageIndex, c.kept);
        // Nothing is written again later.
        time.advance(ReaderViewModel::kProgressWriteDelay * 3);
        EXPECT_EQ(upsertedPages().mid(before), c.upserted);
        EXPECT_EQ(store.get(QStringLiteral("comic-1"))->pageIndex, c.kept);
    }
}

// ---- leaving ----

TEST_F(ReaderViewModelTest, BackTwiceSavesAndFlushesOnce)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30));
    viewModel->didViewPage(7);
    ASSERT_EQ(history->upsertReadingHistoryCalls.count(), 0);

    await(viewModel->prepareForDismiss());
    await(viewModel->prepareForDismiss());
    viewModel->handleDisappear();

    EXPECT_EQ(upsertedPages(), (QList<qint64> { 7 }));
    EXPECT_EQ(tracker.endSessionCalls.count(), 1);
}

TEST_F(ReaderViewModelTest, LeavingSavesTheCurrentPageOnEachPathAndFinishesAfterTheReaderIsGone)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30));
    viewModel->didViewPage(4);

    viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Active);
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), 0);
    viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Inactive);
    viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Background);
    EXPECT_EQ(upsertedPages(), (QList<qint64> { 4, 4 }));

    // The back button while the service is slow; the reader closes before the save is answered.
    history->upsertReadingHistoryCalls.gate();
    viewModel->didViewPage(5);
    // The 6th page is a third page; its place goes a moment after the turn.
    EXPECT_EQ(history->upsertReadingHistoryCalls.pendingCount(), 0);
    time.advance(ReaderViewModel::kProgressWriteDelay);
    ASSERT_EQ(history->upsertReadingHistoryCalls.pendingCount(), 1);
    history->upsertReadingHistoryCalls.release(ReadingHistoryItem {});
    QSignalSpy closing(viewModel.get(), &ReaderViewModel::readyToDismiss);
    viewModel->requestDismiss();
    EXPECT_EQ(store.get(QStringLiteral("comic-1"))->pageIndex, 5) << "the device has it at once";
    EXPECT_EQ(tracker.endSessionCalls.count(), 1) << "the flush waits for nothing";
    EXPECT_EQ(closing.count(), 0) << "not from inside the handler that asked";
    QCoreApplication::processEvents();
    EXPECT_EQ(closing.count(), 1) << "the screen closes on the next turn, unanswered save or not";
    ASSERT_EQ(history->upsertReadingHistoryCalls.pendingCount(), 1);
    viewModel->handleDisappear();
    viewModel.reset();
    history->upsertReadingHistoryCalls.release(ReadingHistoryItem {});
    EXPECT_EQ(std::get<1>(history->upsertReadingHistoryCalls.lastArguments()).episodeId, QStringLiteral("ep-1"));
    EXPECT_EQ(upsertedPages(), (QList<qint64> { 4, 4, 5, 5 }));
    EXPECT_FALSE(store.get(QStringLiteral("comic-1"))->pendingUpload) << "acknowledged after the reader was gone";
}

// Closed and opened again while the service holds the save: the place on its way is not sent a
// second time, however often the reader comes and goes.
TEST_F(ReaderViewModelTest, ReopeningWhileASaveIsOnItsWaySendsThatPositionOnce)
{
    history->upsertReadingHistoryCalls.gate();
    for (int round = 0; round < 3; ++round) {
        auto viewModel = makeViewModel();
        open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30));
        if (round == 0)
            viewModel->didViewPage(8);
        viewModel->requestDismiss();
        viewModel->handleDisappear();
    }
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), 1) << "the same place went out again";
    history->upsertReadingHistoryCalls.release(ReadingHistoryItem {});
    EXPECT_EQ(upsertedPages(), (QList<qint64> { 8 }));
    EXPECT_FALSE(store.get(QStringLiteral("comic-1"))->pendingUpload);
}

// The opener knew whose episode it was but not its order and title, and the context fails: the
// place is kept (never "EP. 0", never sent as such), then completed and sent once when a context
// arrives, in this reader or a later one.
TEST_F(ReaderViewModelTest, APlaceReadWithoutItsContextIsKeptAndSentOnceTheContextIsKnown)
{
    episodes->getComicPagesCalls.answer(makeBatch(0, 25, QStringLiteral("t1")));
    episodes->getReaderContextCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    auto viewModel = makeViewModel(QStringLiteral("ep-1"), 25, true, QStringLiteral("comic-1"));
    await(viewModel->load());
    viewModel->didViewPage(2);
    const auto kept = store.get(QStringLiteral("comic-1"));
    ASSERT_TRUE(kept) << "the place was dropped";
    EXPECT_EQ(kept->episodeId, QStringLiteral("ep-1"));
    EXPECT_EQ(kept->pageIndex, 2);
    EXPECT_TRUE(kept->awaitingContext);
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), 0);

    episodes->getReaderContextCalls.gate();
    viewModel->didViewPage(3);
    episodes->getReaderContextCalls.release(makeContext(QStringLiteral("ep-1"), 25));
    ASSERT_EQ(history->upsertReadingHistoryCalls.count(), 1);
    const UpsertReadingHistoryPayload sent = std::get<1>(history->upsertReadingHistoryCalls.lastArguments());
    EXPECT_EQ(sent.pageIndex, 2);
    EXPECT_EQ(sent.episodeOrder, 4);
    EXPECT_EQ(sent.episodeTitle, QStringLiteral("Episode ep-1"));
    EXPECT_FALSE(store.get(QStringLiteral("comic-1"))->awaitingContext);
    viewModel->handleDisappear();

    // Closed before any context came: the next opening with one completes and sends it.
    store.remove(QStringLiteral("comic-1"));
    const qsizetype before = history->upsertReadingHistoryCalls.count();
    episodes->getReaderContextCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    auto first = makeViewModel(QStringLiteral("ep-1"), 25, true, QStringLiteral("comic-1"));
    await(first->load());
    first->didViewPage(5);
    first->handleDisappear();
    first.reset();
    ASSERT_TRUE(store.get(QStringLiteral("comic-1"))->awaitingContext);
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), before);

    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 25));
    auto later = makeViewModel(QStringLiteral("ep-1"), 25);
    await(later->load());
    ASSERT_EQ(history->upsertReadingHistoryCalls.count(), before + 1);
    EXPECT_EQ(std::get<1>(history->upsertReadingHistoryCalls.lastArguments()).pageIndex, 5);
    EXPECT_EQ(std::get<1>(history->upsertReadingHistoryCalls.lastArguments()).episodeOrder, 4);
    EXPECT_EQ(later->currentPageIndex(), 5) << "and the reader resumes there";
}

TEST_F(ReaderViewModelTest, DisappearingWithoutBackSavesAndFlushes)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30));
    viewModel->didViewPage(3);
    viewModel->handleDisappear();
    EXPECT_EQ(upsertedPages(), (QList<qint64> { 3 }));
    EXPECT_EQ(tracker.endSessionCalls.count(), 1);
}

// ---- switching ----

TEST_F(ReaderViewModelTest, NextWithoutANextEpisodeDoesNothing)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30, QStringLiteral("ep-0")));
    await(viewModel->goToNextEpisode());
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), 0);
    EXPECT_EQ(tracker.endSessionCalls.count(), 0);
    EXPECT_EQ(episodes->getComicPagesCalls.count(), 1);
    EXPECT_EQ(viewModel->episodeId(), QStringLiteral("ep-1"));
}

TEST_F(ReaderViewModelTest, NextSavesTheOldEpisodeThenOpensTheNewOneOnce)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30, std::nullopt, QStringLiteral("ep-2")));
    viewModel->didViewPage(10);

    history->upsertReadingHistoryCalls.gate();
    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-2"), 20, QStringLiteral("ep-1")));
    auto first = viewModel->goToNextEpisode();
    auto second = viewModel->goToNextEpisode();
    ASSERT_EQ(history->upsertReadingHistoryCalls.pendingCount(), 1) << "the second press is ignored";
    EXPECT_EQ(std::get<1>(history->upsertReadingHistoryCalls.arguments(0)).episodeId, QStringLiteral("ep-1"));
    EXPECT_EQ(std::get<1>(history->upsertReadingHistoryCalls.arguments(0)).pageIndex, 10);

    // The old episode was flushed and ep-2 is loading while its save still waits for the service;
    // the switch says it is working. A press while it loads is ignored too.
    EXPECT_TRUE(tracker.log.contains(QStringLiteral("flushed")));
    EXPECT_TRUE(viewModel->isSwitchingEpisode());
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
    history->upsertReadingHistoryCalls.release(ReadingHistoryItem {});
    history->upsertReadingHistoryCalls.answer(ReadingHistoryItem {});
    EXPECT_EQ(std::get<0>(episodes->getComicPagesCalls.arguments(1)), QStringLiteral("ep-2"));
    EXPECT_TRUE(viewModel->isLoading());
    EXPECT_EQ(viewModel->pageCount(), 25) << "the old pages stay until the new ones are in";
    await(viewModel->goToNextEpisode());
    viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Background);
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), 1) << "nothing is saved while an episode opens";

    episodes->getComicPagesCalls.release(makeBatch(0, 20, std::nullopt, QStringLiteral("q")));
    await(std::move(first));
    await(std::move(second));
    EXPECT_FALSE(viewModel->isSwitchingEpisode());
    EXPECT_EQ(viewModel->episodeId(), QStringLiteral("ep-2"));
    EXPECT_EQ(viewModel->pages().first().id, QStringLiteral("q0"));
    EXPECT_EQ(viewModel->currentPageIndex(), 0);
    EXPECT_EQ(episodes->getComicPagesCalls.count(), 2);
}

TEST_F(ReaderViewModelTest, ABatchOfTheOldEpisodeArrivingAfterASwitchIsDropped)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 60, std::nullopt, QStringLiteral("ep-2")));
    viewModel->didViewPage(21);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);

    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-2"), 40, QStringLiteral("ep-1")));
    auto switching = viewModel->goToNextEpisode();
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 2);
    episodes->getComicPagesCalls.releaseAt(1, makeBatch(0, 25, QStringLiteral("ep2-t1"), QStringLiteral("q")));
    await(std::move(switching));
    episodes->getComicPagesCalls.release(makeBatch(25, 25, QStringLiteral("ep1-t2")));

    EXPECT_EQ(viewModel->pageCount(), 25);
    EXPECT_EQ(viewModel->pages().constLast().id, QStringLiteral("q24"));
    EXPECT_EQ(viewModel->pagesNextToken(), QStringLiteral("ep2-t1"));
    EXPECT_FALSE(viewModel->isLoadingMorePages());
    viewModel->didViewPage(20);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1) << "the new episode pages on";
    EXPECT_EQ(episodes->getComicPagesCalls.lastArguments(),
        std::make_tuple(QStringLiteral("ep-2"), qint64(25), std::optional<QString>(QStringLiteral("ep2-t1"))));
}

TEST_F(ReaderViewModelTest, AFailedSwitchNeverSavesUnderTheNewEpisodesId)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30, std::nullopt, QStringLiteral("ep-2")));
    viewModel->didViewPage(8);
    episodes->getComicPagesCalls.failWith(APIError::serverError());
    await(viewModel->goToNextEpisode());
    ASSERT_EQ(viewModel->error(), QStringLiteral("Failed to load pages."));
    ASSERT_EQ(viewModel->episodeId(), QStringLiteral("ep-2"));
    const qsizetype saves = history->upsertReadingHistoryCalls.count();

    viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Background);
    viewModel->handleDisappear();
    EXPECT_EQ(history->upsertReadingHistoryCalls.count(), saves);
    EXPECT_EQ(store.get(QStringLiteral("comic-1"))->episodeId, QStringLiteral("ep-1"));
}

TEST_F(ReaderViewModelTest, TheTrackerMovesToTheNewEpisodeBeforeItsPagesAreReported)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25), makeContext(QStringLiteral("ep-1"), 30, std::nullopt, QStringLiteral("ep-2")));
    viewModel->didViewPage(1);

    tracker.startSessionCalls.gate();
    episodes->getComicPagesCalls.answer(makeBatch(0, 25, std::nullopt, QStringLiteral("q")));
    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-2"), 25, QStringLiteral("ep-1")));
    await(viewModel->goToNextEpisode());
    viewModel->didViewPage(0);
    viewModel->didViewPage(1);
    EXPECT_EQ(tracker.trackPageViewedCalls.count(), 1) << "held until the session is open";

    tracker.startSessionCalls.release(true);
    EXPECT_EQ(tracker.log, (QStringList { QStringLiteral("started ep-1"), QStringLiteral("page 1"), QStringLiteral("flushed"),
                               QStringLiteral("started ep-2"), QStringLiteral("page 0"), QStringLiteral("page 1") }));
}

// ---- bars ----

TEST_F(ReaderViewModelTest, BarsHideThreeSecondsAfterShowingUnlessHeldOrAScreenReaderListens)
{
    auto viewModel = makeViewModel();
    EXPECT_FALSE(viewModel->showControls());

    viewModel->toggleControls();
    time.advance(2999ms);
    EXPECT_TRUE(viewModel->showControls());
    time.advance(1ms);
    EXPECT_FALSE(viewModel->showControls());

    // A second tap hides at once; the first tap's timer then has no effect on a third tap.
    viewModel->toggleControls();
    time.advance(1000ms);
    viewModel->toggleControls();
    EXPECT_FALSE(viewModel->showControls());
    EXPECT_FALSE(viewModel->hasPendingAutoHide());
    viewModel->toggleControls();
    time.advance(2500ms);
    EXPECT_TRUE(viewModel->showControls()) << "the old timer was due here";
    time.advance(500ms);
    EXPECT_FALSE(viewModel->showControls());

    // Held from 1 s to 5 s: shown until 3 s after the release.
    viewModel->toggleControls();
    time.advance(1000ms);
    viewModel->sliderEditingChanged(true);
    EXPECT_TRUE(viewModel->isInteractingWithSlider());
    time.advance(4000ms);
    EXPECT_TRUE(viewModel->showControls());
    viewModel->sliderEditingChanged(false);
    time.advance(2999ms);
    EXPECT_TRUE(viewModel->showControls());
    time.advance(1ms);
    EXPECT_FALSE(viewModel->showControls());

    // Held by the keyboard's focus or the pointer in them, as long as they hold: the same.
    viewModel->toggleControls();
    time.advance(1000ms);
    viewModel->holdControls(true);
    time.advance(10000ms);
    EXPECT_TRUE(viewModel->showControls());
    viewModel->holdControls(false);
    time.advance(2999ms);
    EXPECT_TRUE(viewModel->showControls());
    time.advance(1ms);
    EXPECT_FALSE(viewModel->showControls());

    // With a screen reader listening they stay until hidden as they were shown.
    time.assistiveToolListening = true;
    viewModel->toggleControls();
    time.advance(60000ms);
    EXPECT_TRUE(viewModel->showControls());
    viewModel->toggleControls();
    EXPECT_FALSE(viewModel->showControls());
}

TEST_F(ReaderViewModelTest, JumpingBeyondTheLoadedPagesLoadsBatchesFirst)
{
    struct Case {
        const char* name;
        bool secondBatch;
        qint64 landing;
    };
    for (const Case& c : { Case { "batches available", true, 60 }, Case { "no token after the first batch", false, 49 } }) {
        SCOPED_TRACE(c.name);
        episodes = std::make_shared<FakeEpisodeService>();
        auto viewModel = makeViewModel();
        open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 100));

        viewModel->jumpToPage(10);
        EXPECT_EQ(viewModel->currentPageIndex(), 10);
        EXPECT_EQ(viewModel->sliderPageRequest(), 10);
        viewModel->setSliderPageRequest(std::nullopt);

        viewModel->jumpToPage(60);
        ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
        episodes->getComicPagesCalls.release(makeBatch(25, 25, c.secondBatch ? std::optional(QStringLiteral("t2")) : std::nullopt));
        if (c.secondBatch) {
            ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
            EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), QStringLiteral("t2"));
            episodes->getComicPagesCalls.release(makeBatch(50, 25, QStringLiteral("t3")));
        }
        EXPECT_EQ(viewModel->currentPageIndex(), c.landing);
        EXPECT_EQ(viewModel->sliderPageRequest(), c.landing);
        EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0);
    }
}

// Once the first page shows, the records of the batches still to come are walked in the
// background, one request at a time, and held: the pages shown grow as before (a batch near the
// end of them, or a jump), but from what is held, so a jump to the end waits for no round trip,
// and no batch is ever asked for twice, not even one the walk is still waiting for. A walk that
// fails stops silently; the reader asks for that batch itself when it gets there.
TEST_F(ReaderViewModelTest, BatchesWalkedAheadAreAskedForOnceAndTakenWhenNeeded)
{
    const std::optional<QString> tokens[] = { QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"), std::nullopt };
    struct Case {
        const char* name;
        int answeredBeforeTheJump; // batches of the walk answered before End
        bool secondFails;
    };
    for (const Case& c : { Case { "walk done before the jump", 3, false }, Case { "jump while the walk waits", 1, false },
             Case { "walk fails on its way", 1, true } }) {
        SCOPED_TRACE(c.name);
        episodes = std::make_shared<FakeEpisodeService>();
        auto viewModel = makeViewModel();
        open(*viewModel, makeBatch(0, 25, tokens[0]), makeContext(QStringLiteral("ep-1"), 100));
        viewModel->readAhead();
        viewModel->readAhead();

        // The walk: one request at a time, each batch after the one before, none shown yet.
        for (int batch = 0; batch < c.answeredBeforeTheJump; ++batch) {
            ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1) << batch;
            EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), tokens[batch]);
            episodes->getComicPagesCalls.release(makeBatch(25 * (batch + 1), 25, tokens[batch + 1]));
        }
        EXPECT_EQ(viewModel->pageCount(), 25);
        EXPECT_FALSE(viewModel->isLoadingMorePages());

        if (c.secondFails) {
            ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
            episodes->getComicPagesCalls.fail(APIError::serverError());
            EXPECT_FALSE(viewModel->morePagesFailed()) << "the reader did not ask for it";
            EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0) << "a failed walk stops";
            // Reading on takes the batch held at once, then asks for the failed one itself.
            viewModel->didViewPage(20);
            EXPECT_EQ(viewModel->pageCount(), 50);
            EXPECT_EQ(episodes->getComicPagesCalls.count(), 3);
            viewModel->didViewPage(45);
            ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
            EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), tokens[1]);
            episodes->getComicPagesCalls.release(makeBatch(50, 25, tokens[2]));
            // The walk starts again from there.
            ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
            EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), tokens[2]);
            episodes->getComicPagesCalls.release(makeBatch(75, 25, tokens[3]));
            EXPECT_EQ(viewModel->pageCount(), 75);
        }

        viewModel->jumpToLastPage();
        for (int batch = c.answeredBeforeTheJump; !c.secondFails && batch < 3; ++batch) {
            ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1) << "the walk's request is waited for, not sent again";
            EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), tokens[batch]);
            episodes->getComicPagesCalls.release(makeBatch(25 * (batch + 1), 25, tokens[batch + 1]));
        }
        EXPECT_FALSE(viewModel->isJumping());
        EXPECT_EQ(viewModel->currentPageIndex(), 99);
        EXPECT_EQ(viewModel->sliderPageRequest(), 99);
        EXPECT_TRUE(viewModel->pagesComplete());
        EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0);
        EXPECT_EQ(episodes->getComicPagesCalls.count(), c.secondFails ? 5 : 4) << "one request for each batch asked";
    }
}

// A jump into pages whose records the walk ahead holds starts the download of the picture it lands
// on at once, before the pages before it join the strip; a jump whose page is not held yet starts
// none, and lands all the same.
TEST_F(ReaderViewModelTest, AJumpFetchesThePictureItLandsOnAheadWhenItsRecordIsHeld)
{
    const std::optional<QString> tokens[] = { QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"), std::nullopt };
    struct Case {
        const char* name;
        int answeredBeforeTheJump;
        qint64 slider; // -1: End
        QStringList fetched;
    };
    for (const Case& c : { Case { "End, every batch held", 3, -1, { QStringLiteral("https://images.test/p99.jpg") } },
             Case { "the slider, its batch held", 3, 60, { QStringLiteral("https://images.test/p60.jpg") } },
             Case { "End while the walk waits", 1, -1, {} }, Case { "the slider, its batch not held yet", 1, 60, {} } }) {
        SCOPED_TRACE(c.name);
        episodes = std::make_shared<FakeEpisodeService>();
        fetchedAhead.clear();
        auto viewModel = makeViewModel();
        open(*viewModel, makeBatch(0, 25, tokens[0]), makeContext(QStringLiteral("ep-1"), 100));
        viewModel->readAhead();
        for (int batch = 0; batch < c.answeredBeforeTheJump; ++batch)
            episodes->getComicPagesCalls.release(makeBatch(25 * (batch + 1), 25, tokens[batch + 1]));

        if (c.slider < 0)
            viewModel->jumpToLastPage();
        else
            viewModel->jumpToPage(c.slider);
        EXPECT_EQ(fetchedAhead, c.fetched);
        for (int batch = c.answeredBeforeTheJump; batch < 3 && episodes->getComicPagesCalls.pendingCount() == 1; ++batch)
            episodes->getComicPagesCalls.release(makeBatch(25 * (batch + 1), 25, tokens[batch + 1]));
        EXPECT_EQ(viewModel->currentPageIndex(), c.slider < 0 ? 99 : c.slider);
        EXPECT_EQ(fetchedAhead, c.fetched) << "asked once, on the jump";
    }
}

// End pressed while a batch asked for by a page turn is still on its way waits for it, then
// goes on to the last page, rather than land on the last page loaded so far.
TEST_F(ReaderViewModelTest, AJumpWaitsForTheBatchAlreadyOnItsWay)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 75));
    viewModel->didViewPage(20);
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);

    viewModel->jumpToLastPage();
    EXPECT_TRUE(viewModel->isJumping());
    EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 1) << "the batch on its way is not asked for again";
    episodes->getComicPagesCalls.release(makeBatch(25, 25, QStringLiteral("t2")));
    ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<2>(episodes->getComicPagesCalls.lastArguments()), QStringLiteral("t2"));
    episodes->getComicPagesCalls.release(makeBatch(50, 25, std::nullopt));
    EXPECT_FALSE(viewModel->isJumping());
    EXPECT_EQ(viewModel->currentPageIndex(), 74);
    EXPECT_EQ(viewModel->sliderPageRequest(), 74);

    // Closed while a jump waits: nothing of it reaches the reader.
    auto closing = makeViewModel();
    open(*closing, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 75));
    closing->didViewPage(20);
    closing->jumpToLastPage();
    closing.reset();
    episodes->getComicPagesCalls.release(makeBatch(25, 25, QStringLiteral("t2")));
    EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0);
}

// End goes to the episode's own last page: every batch still missing is loaded first, while the
// reader says it is on its way; Home goes back to the first.
TEST_F(ReaderViewModelTest, TheLastPageIsTheEpisodesOwnNotTheLastLoaded)
{
    auto viewModel = makeViewModel();
    open(*viewModel, makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 100));

    viewModel->jumpToLastPage();
    EXPECT_TRUE(viewModel->isJumping());
    for (const auto& [first, next] : { std::pair<int, std::optional<QString>> { 25, QStringLiteral("t2") },
             { 50, QStringLiteral("t3") }, { 75, std::nullopt } }) {
        ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1) << first;
        EXPECT_EQ(viewModel->currentPageIndex(), 0) << "moved before the last page was in";
        episodes->getComicPagesCalls.release(makeBatch(first, 25, next));
    }
    EXPECT_FALSE(viewModel->isJumping());
    EXPECT_EQ(viewModel->currentPageIndex(), 99);
    EXPECT_EQ(viewModel->sliderPageRequest(), 99);

    viewModel->jumpToFirstPage();
    EXPECT_EQ(viewModel->currentPageIndex(), 0);
    EXPECT_EQ(viewModel->sliderPageRequest(), 0);
}

} // namespace
