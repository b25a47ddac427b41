/*
 * Drives a reading-history list model against a fake service and checks its rows, paging,
 * deletions, alerts, counters and saved positions. Calls to the fake are held until release() or
 * fail() settles them, or settled at once after answer() or failWith(); gate() goes back to
 * holding. Holding a call lets a test look at the model while a request is still running. Each
 * test builds its own fixture, so no rows, defaults or recorded calls pass from one to the next.
 */
#include "Morvi_Comic/Library/ReadingHistoryListViewModel.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Core/UtcTime.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// With withComic false the comic stays unset, and the model leaves such a row out of its list. The
// fixed order 3, page index 4 and 10 pages come back as expected values in the test of the saved
// position.
ReadingHistoryItem entry(const QString& comicId, const QString& episodeId = QStringLiteral("e1"), bool withComic = true)
{
    ReadingHistoryItem item;
    item.comicId = comicId;
    item.episodeId = episodeId;
    item.episodeOrder = 3;
    item.episodeTitle = QStringLiteral("Episode 3");
    item.pageIndex = 4;
    item.totalPages = 10;
    if (withComic)
        item.comic = ReadingHistoryComic { QStringLiteral("Title ") + comicId, {}, {}, QStringLiteral("https://img.example/c.png") };
    return item;
}

// The total is given apart from the rows, so a test can claim more entries than it sends. A token
// of nullopt marks the last page.
ReadingHistoriesListData page(QList<ReadingHistoryItem> items, std::optional<QString> token, qint64 total)
{
    return { std::move(items), std::move(token), total };
}

// Keeps row order and duplicates, so one comparison checks filtering, order and appending
// together.
QStringList comicIds(const ReadingHistoryListViewModel& vm)
{
    QStringList out;
    for (const auto& item : vm.items())
        out.append(item.comicId);
    return out;
}

// Member order matters: the store is built on defaults, and the model takes a bare pointer to the
// store. Destruction runs in reverse, so the model goes before the store it points to.
struct HistoryFixture {
    std::shared_ptr<FakeReadingHistoryService> service = std::make_shared<FakeReadingHistoryService>();
    InMemoryUserDefaults defaults;
    ReadingProgressStore store { defaults, QStringLiteral("reader-1") };
    ReadingHistoryListViewModel vm { service, &store };
};

} // namespace

TEST(ReadingHistory, FirstPageIsGuardedAndFiltersRowsButKeepsTokenAndTotal)
{
    HistoryFixture f;
    f.vm.appear();
    // The first request is still held here, so a second appear() must not send another.
    f.vm.appear();
    ASSERT_EQ(f.service->listReadingHistoriesCalls.pendingCount(), 1);
    EXPECT_EQ(f.service->listReadingHistoriesCalls.lastArguments(), std::tuple(qint64(20), OptionalText()));
    EXPECT_TRUE(f.vm.showsLoadingOverlay());
    EXPECT_FALSE(f.vm.showsEmptyState());

    // Row "x" has no comic and is hidden. The token and the total of 41 are taken from the answer
    // as they are, not worked out from the one visible row.
    f.service->listReadingHistoriesCalls.release(
        page({ entry(QStringLiteral("a")), entry(QStringLiteral("x"), QStringLiteral("e"), false) }, QStringLiteral("t2"), 41));
    EXPECT_EQ(comicIds(f.vm), QStringList { QStringLiteral("a") });
    EXPECT_EQ(f.vm.totalCount(), 41);
    EXPECT_EQ(f.vm.nextPageToken(), QStringLiteral("t2"));
    EXPECT_TRUE(f.vm.hasLoadedInitialPage());
    f.vm.appear(); // shown again: not reloaded
    EXPECT_EQ(f.service->listReadingHistoriesCalls.count(), 1);
}

TEST(ReadingHistory, PagesWithoutVisibleRowsDoNotStopPagingOrShowEmpty)
{
    HistoryFixture f;
    f.vm.appear();
    f.service->listReadingHistoriesCalls.release(
        page({ entry(QStringLiteral("x"), QStringLiteral("e"), false) }, QStringLiteral("t2"), 3));
    // Nothing to show yet, but a token remains: the next page is asked for at once.
    EXPECT_TRUE(f.vm.hasLoadedInitialPage());
    EXPECT_FALSE(f.vm.showsEmptyState());
    ASSERT_EQ(f.service->listReadingHistoriesCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<1>(f.service->listReadingHistoriesCalls.lastArguments()), QStringLiteral("t2"));
    // The second page has no visible row either, so its token t3 sets off a third request without
    // any row being shown.
    f.service->listReadingHistoriesCalls.release(
        page({ entry(QStringLiteral("y"), QStringLiteral("e"), false) }, QStringLiteral("t3"), 3));
    ASSERT_EQ(f.service->listReadingHistoriesCalls.pendingCount(), 1);
    // This page brings a visible row and no token, which ends the chain. The total stays at the
    // service's 3 although only one row is listed.
    f.service->listReadingHistoriesCalls.release(page({ entry(QStringLiteral("b")) }, std::nullopt, 3));
    EXPECT_EQ(comicIds(f.vm), QStringList { QStringLiteral("b") });
    EXPECT_FALSE(f.vm.isLoadingMore());
    EXPECT_EQ(f.vm.totalCount(), 3);
}

TEST(ReadingHistory, NextPagesAreGuardedAndRetriedWithTheSameToken)
{
    HistoryFixture f;
    f.service->listReadingHistoriesCalls.answer(page({ entry(QStringLiteral("a")), entry(QStringLiteral("b")) }, QStringLiteral("t2"), 5));
    await(f.vm.loadInitialPage());
    // The first page was answered at once; from here calls are held, so the running and failed
    // states can be seen.
    f.service->listReadingHistoriesCalls.gate();

    f.vm.rowShown(0); // not the last row
    EXPECT_EQ(f.service->listReadingHistoriesCalls.pendingCount(), 0);
    // Row 1 is the last of two, so showing it asks for the next page. Reporting it again while
    // that request runs adds nothing.
    f.vm.rowShown(1);
    f.vm.rowShown(1);
    ASSERT_EQ(f.service->listReadingHistoriesCalls.pendingCount(), 1);
    f.service->listReadingHistoriesCalls.fail(APIError::serverError());
    EXPECT_TRUE(f.vm.didFailLoadMore());
    // The token has to survive the failure, or the retry could not ask for the same page and the
    // rest of the list would be out of reach.
    EXPECT_EQ(f.vm.nextPageToken(), QStringLiteral("t2"));

    // Showing the last row again is the retry. The failure flag drops as soon as the request is
    // sent, before any answer.
    f.vm.rowShown(1);
    EXPECT_FALSE(f.vm.didFailLoadMore());
    EXPECT_EQ(std::get<1>(f.service->listReadingHistoriesCalls.lastArguments()), QStringLiteral("t2"));
    f.service->listReadingHistoriesCalls.release(page({ entry(QStringLiteral("c")) }, std::nullopt, 5));
    EXPECT_EQ(comicIds(f.vm), (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    await(f.vm.loadMore()); // no token: nothing asked
    // The three calls are the first page, the failed next page and its retry.
    EXPECT_EQ(f.service->listReadingHistoriesCalls.count(), 3);
}

TEST(ReadingHistory, FailedFirstPageKeepsRowsAndRefreshWhileLoadingSendsNothingNew)
{
    HistoryFixture f;
    f.service->listReadingHistoriesCalls.answer(page({ entry(QStringLiteral("a")) }, std::nullopt, 1));
    await(f.vm.loadInitialPage());
    // A reload that fails after a good load sets the failure flag but leaves the loaded flag and
    // row "a" alone. The message goes to actionError, since an overlay would cover rows that are
    // still usable.
    f.service->listReadingHistoriesCalls.failWith(APIError::serverError());
    await(f.vm.loadInitialPage());
    EXPECT_TRUE(f.vm.didFailInitialLoad());
    EXPECT_TRUE(f.vm.hasLoadedInitialPage());
    EXPECT_EQ(comicIds(f.vm), QStringList { QStringLiteral("a") });
    EXPECT_FALSE(f.vm.showsErrorOverlay()); // rows are still shown
    EXPECT_EQ(f.vm.actionError(), QStringLiteral("Something went wrong. Please try again."));

    f.service->listReadingHistoriesCalls.gate();
    f.vm.retry();
    f.vm.refreshNow(); // keeps the rows; the running request replaces them
    EXPECT_EQ(comicIds(f.vm), QStringList { QStringLiteral("a") });
    // refreshNow() relies on the first-page request that retry() already started, so only one is
    // pending.
    EXPECT_EQ(f.service->listReadingHistoriesCalls.pendingCount(), 1);
    // A first page replaces the rows; only next pages are appended. Had it been appended, "a"
    // would still be listed.
    f.service->listReadingHistoriesCalls.release(page({ entry(QStringLiteral("b")) }, std::nullopt, 1));
    EXPECT_EQ(comicIds(f.vm), QStringList { QStringLiteral("b") });
}

TEST(ReadingHistory, DeletingOneComicNeedsConfirmationAndNeverDropsTotalBelowZero)
{
    HistoryFixture f;
    // Comic "a" has two rows, for episodes e1 and e2, because deletion goes by comic id and has to
    // remove both.
    f.service->listReadingHistoriesCalls.answer(page(
        { entry(QStringLiteral("a"), QStringLiteral("e1")), entry(QStringLiteral("b")), entry(QStringLiteral("a"), QStringLiteral("e2")) },
        std::nullopt, 3));
    await(f.vm.loadInitialPage());

    // A reply of false counts as a failure even though it carries a count of 2, just like a failed
    // call. Neither may touch the rows, the total or the change counter.
    f.service->deleteReadingHistoryCalls.answer({ false, 2 });
    EXPECT_FALSE(await(f.vm.deleteHistory(QStringLiteral("a"))));
    f.service->deleteReadingHistoryCalls.failWith(APIError::serverError());
    EXPECT_FALSE(await(f.vm.deleteHistory(QStringLiteral("a"))));
    EXPECT_EQ(f.vm.count(), 3);
    EXPECT_EQ(f.vm.totalCount(), 3);
    EXPECT_EQ(f.vm.historyChangeCount(), 0);

    // The total drops by the count the service reports, not by the rows removed: 3 - 7 would be
    // -4, so it stops at 0. Subtracting the two removed rows would have left 1.
    f.service->deleteReadingHistoryCalls.answer({ true, 7 });
    EXPECT_TRUE(await(f.vm.deleteHistory(QStringLiteral("a"))));
    EXPECT_EQ(comicIds(f.vm), QStringList { QStringLiteral("b") });
    EXPECT_EQ(f.vm.totalCount(), 0);
    // One successful deletion raises the counter once, however many rows it removes.
    EXPECT_EQ(f.vm.historyChangeCount(), 1);
}

TEST(ReadingHistory, AlertsFollowConfirmationsAndResults)
{
    HistoryFixture f;
    f.service->listReadingHistoriesCalls.answer(page({ entry(QStringLiteral("a")) }, QStringLiteral("t"), 9));
    await(f.vm.loadInitialPage());

    f.vm.askDeleteAll();
    EXPECT_EQ(f.vm.alert(), ReadingHistoryListViewModel::Alert::ConfirmDeleteAll);
    EXPECT_EQ(f.vm.alertCount(), 9); // the service's total, more than the rows shown

    f.vm.askDeleteHistory(QStringLiteral("a"));
    f.service->deleteReadingHistoryCalls.answer({ false, 0 });
    // Takes no id, so askDeleteHistory() has to come first to say which comic is meant. The fake
    // answers at once, which is why the alert can be checked on the next line without awaiting.
    f.vm.confirmDeleteHistory();
    EXPECT_EQ(f.vm.alert(), ReadingHistoryListViewModel::Alert::DeleteErrorSingle);
    f.vm.dismissAlert();

    f.service->deleteAllReadingHistoriesCalls.answer({ false, 0 });
    f.vm.askDeleteAll();
    f.vm.confirmDeleteAll();
    EXPECT_EQ(f.vm.alert(), ReadingHistoryListViewModel::Alert::DeleteErrorAll);
    // A refused delete-all leaves the list as it was.
    EXPECT_EQ(f.vm.count(), 1);
}

TEST(ReadingHistory, DeleteAllIsGuardedAndPagesAskedBeforeItAreDropped)
{
    HistoryFixture f;
    f.service->listReadingHistoriesCalls.answer(page({ entry(QStringLiteral("a")) }, QStringLiteral("t2"), 30));
    await(f.vm.loadInitialPage());
    f.service->listReadingHistoriesCalls.gate();
    f.vm.rowShown(0); // a next page is on its way
    // A running next page does not stand in for a refresh, so this sends a first-page request of
    // its own, unlike a refresh during a first-page load.
    f.vm.refreshNow();
    ASSERT_EQ(f.service->listReadingHistoriesCalls.pendingCount(), 2); // and the first page again

    f.vm.deleteAllHistory();
    // Ignored, because the first deletion is still held.
    f.vm.deleteAllHistory();
    ASSERT_EQ(f.service->deleteAllReadingHistoriesCalls.pendingCount(), 1);
    EXPECT_TRUE(f.vm.isDeletingAllHistory());
    f.service->deleteAllReadingHistoriesCalls.release({ true, 30 });

    // The pages the service answers afterwards were asked for before the deletion.
    f.service->listReadingHistoriesCalls.release(page({ entry(QStringLiteral("b")) }, QStringLiteral("t3"), 30));
    // Both late answers carry rows, a token and a total of 30. Taking either one would bring
    // deleted entries back into the emptied list.
    f.service->listReadingHistoriesCalls.release(page({ entry(QStringLiteral("a")) }, QStringLiteral("t2"), 30));
    EXPECT_EQ(f.vm.count(), 0);
    EXPECT_EQ(f.vm.totalCount(), 0);
    EXPECT_FALSE(f.vm.hasNextPage());
    // Dropping an answer must still end the loading state, otherwise the overlay would stay up and
    // the empty state would never show.
    EXPECT_FALSE(f.vm.isLoadingInitialPage());
    EXPECT_TRUE(f.vm.hasLoadedInitialPage());
    EXPECT_TRUE(f.vm.showsEmptyState());
    EXPECT_EQ(f.vm.historyChangeCount(), 1);
    EXPECT_FALSE(f.vm.isDeletingAllHistory());
    EXPECT_EQ(f.vm.alert(), ReadingHistoryListViewModel::Alert::None);
}

TEST(ReadingHistory, ReloadAfterReadingRaisesTheCounterEvenOnFailure)
{
    HistoryFixture f;
    QSignalSpy changes(&f.vm, &ReadingHistoryListViewModel::historyChangeCountChanged);
    f.service->listReadingHistoriesCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    // The service's failure ends up in the model's flags, so awaiting the reload returns normally
    // and the counter still rises by one.
    await(f.vm.reloadAfterReading());
    EXPECT_EQ(f.vm.historyChangeCount(), 1);
    EXPECT_EQ(changes.count(), 1);
    // No rows were ever loaded, so the error takes the overlay. The empty state stays off because
    // a failed load does not show that the history is empty.
    EXPECT_TRUE(f.vm.showsErrorOverlay());
    EXPECT_FALSE(f.vm.showsEmptyState());
}

TEST(ReadingHistory, EmptyStateIsHiddenWhileLoading)
{
    HistoryFixture f;
    f.service->listReadingHistoriesCalls.answer(page({}, std::nullopt, 0));
    await(f.vm.loadInitialPage());
    EXPECT_TRUE(f.vm.showsEmptyState());
    f.service->listReadingHistoriesCalls.gate();
    // The list is known to be empty, yet while the held request runs the overlay takes the place
    // of the empty state.
    f.vm.retry();
    EXPECT_TRUE(f.vm.isLoadingInitialPage());
    EXPECT_FALSE(f.vm.showsEmptyState());
    EXPECT_TRUE(f.vm.showsLoadingOverlay());
}

TEST(ReadingHistory, RowValuesAndReadingFraction)
{
    // The index counts from zero, so the fraction is (index + 1) / total held between 0 and 1.
    // Index 0 of 10 gives 0.1, 25 of 10 would be 2.6 and gives 1.0, -5 of 10 would be -0.4 and
    // gives 0.0. A total of 0 gives 0.0 instead of dividing by zero.
    const std::tuple<qint64, qint64, double> cases[] = {
        { 0, 0, 0.0 }, { 0, 10, 0.1 }, { 9, 10, 1.0 }, { 25, 10, 1.0 }, { -5, 10, 0.0 },
    };
    for (const auto& [index, total, fraction] : cases)
        EXPECT_DOUBLE_EQ(ReadingHistoryListViewModel::readingFraction(index, total), fraction) << index << "/" << total;

    HistoryFixture f;
    ReadingHistoryItem first = entry(QStringLiteral("a"));
    first.pageIndex = 0;
    first.totalPages = 0;
    f.service->listReadingHistoriesCalls.answer(page({ first }, std::nullopt, 1));
    await(f.vm.loadInitialPage());
    const QModelIndex row = f.vm.index(0);
    EXPECT_EQ(row.data(ReadingHistoryListViewModel::PageNumberRole).toLongLong(), 1); // "Page 1 of 0"
    EXPECT_EQ(row.data(ReadingHistoryListViewModel::TotalPagesRole).toLongLong(), 0);
    EXPECT_EQ(row.data(ReadingHistoryListViewModel::FractionRole).toDouble(), 0.0);
    // The id joins comic and episode, so two episodes of one comic remain distinct rows.
    EXPECT_EQ(row.data(ReadingHistoryListViewModel::ItemIdRole).toString(), QStringLiteral("a:e1"));
}

TEST(ReadingHistory, ContinueReadingSavesThePositionWithTheCurrentTime)
{
    HistoryFixture f;
    const QDateTime now = utcFromMSecsSinceEpoch(1'800'000'000'000);
    // A fixed clock lets the saved timestamp be compared with an exact value.
    f.vm.setClock([now] { return now; });
    f.service->listReadingHistoriesCalls.answer(page({ entry(QStringLiteral("a"), QStringLiteral("e7")) }, std::nullopt, 1));
    await(f.vm.loadInitialPage());
    // One call does two things: it returns the values for opening the episode and writes the
    // position to the store under the comic's id.
    const QVariantMap opened = f.vm.continueReading(0);
    EXPECT_EQ(opened.value(QStringLiteral("episodeId")).toString(), QStringLiteral("e7"));
    EXPECT_EQ(opened.value(QStringLiteral("totalPages")).toLongLong(), 10);
    const auto saved = f.store.get(QStringLiteral("a"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->episodeId, QStringLiteral("e7"));
    EXPECT_EQ(saved->episodeOrder, 3);
    EXPECT_EQ(saved->pageIndex, 4);
    EXPECT_EQ(saved->totalPages, 10);
    EXPECT_DOUBLE_EQ(saved->timestamp, ReadingProgressStore::timestampFrom(now));
    // There is no row 5, and the result is an empty map.
    EXPECT_TRUE(f.vm.continueReading(5).isEmpty());
}
