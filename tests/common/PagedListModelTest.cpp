// The paged list against the gated comic service: one request per trigger, stale replies
// dropped, flags owned by the request that set them, paging on past hidden rows, failures that
// keep what is shown, and ad rows kept out of the items.

#include "Morvi_Comic/Common/PagedListModel.h"

#include "fakes/FakeServices.h"
#include "support/RowReads.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>
#include <gtest/gtest.h>

namespace morvi {
namespace {

using test::FakeComicService;

// Id and title hold the same text, so a test can tell comics apart by id alone.
Comic comic(const QString& id)
{
    Comic c;
    c.id = id;
    c.title = id;
    return c;
}

/// `count` comics named prefix0, prefix1, …
ComicsListData page(const QString& prefix, int count, std::optional<QString> next, qint64 total = 100)
{
    // With prefix "a" and count 20 the ids run from a0 to a19. The total is passed through as
    // given and need not match the count: a test can send 20 comics and still report 45.
    ComicsListData data;
    for (int i = 0; i < count; ++i)
        data.comics.append(comic(prefix + QString::number(i)));
    // A nullopt token marks the last page. The model is then expected to report hasMore() as false
    // and to send no further request.
    data.nextPageToken = std::move(next);
    data.totalCount = total;
    return data;
}

// Collects the ids in the order of items(), which leaves ad rows out, so the result can be
// compared with what the item rows hold.
QStringList ids(const PagedListModel<Comic>& model)
{
    QStringList out;
    for (const Comic& c : model.items())
        out.append(c.id);
    return out;
}

/// Read row by row, the item rows give the items in order and the ad rows the ad.
bool rowsReadAsListed(const PagedListModel<Comic>& model)
{
    // Goes through the rows as a view would and compares the outcome with items(). An ad row
    // without a valid ad fails at once, and a missing, doubled or misplaced item row makes the two
    // lists differ. Where the ad rows sit is not checked here.
    QStringList read;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.data(index, PagedListModelBase::IsAdRole).toBool()) {
            if (!model.data(index, PagedListModelBase::AdRole).isValid())
                return false;
            continue;
        }
        read.append(model.data(index, PagedListModel<Comic>::ItemRole).value<Comic>().id);
    }
    return read == ids(model);
}

// gtest builds a new fixture for each test, so request counts and call indexes start from zero
// every time.
class PagedListTest : public ::testing::Test {
protected:
    // The service and the sort are declared before the model because the model's fetch function
    // reaches both through this. Members are destroyed in reverse order, so the model goes first.
    std::shared_ptr<FakeComicService> service = std::make_shared<FakeComicService>();
    ComicSort sort = ComicSort::latest;
    // The fetch function runs once per request and reads the sort at that moment. The 20 is the
    // page size that comes back as its first argument.
    PagedListModel<Comic> model { 20, [this](qint64 size, std::optional<QString> token) {
        auto task = service->listComics(size, std::move(token), sort, std::nullopt);
        return pageFrom(std::move(task), &ComicsListData::comics);
    } };

    auto& calls() { return service->listComicsCalls; }
    // Arguments are stored in the order of the call: size, token, sort. The index counts every
    // request since the start, answered or not, while releaseAt() and failAt() count only the
    // requests still waiting.
    std::optional<QString> tokenOf(qsizetype call) { return std::get<1>(calls().arguments(call)); }
    std::optional<ComicSort> sortOf(qsizetype call) { return std::get<2>(calls().arguments(call)); }

    /// A first page of `count` comics with a next token "t1".
    void loadFirst(int count = 20)
    {
        model.load();
        ASSERT_EQ(calls().pendingCount(), 1);
        // The reply is handled before release() returns, so the flags can be checked on the next
        // line without running an event loop.
        calls().release(page(QStringLiteral("a"), count, QStringLiteral("t1")));
        ASSERT_FALSE(model.isLoading());
    }
};

TEST_F(PagedListTest, FirstPageThenNextPagesAreInsertedRowsNeverAReset)
{
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // This spy is not cleared after the first page. A count of one at the end therefore also shows
    // that the first page did not arrive as inserted rows.
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    model.load();
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(std::get<0>(calls().arguments(0)), 20);
    EXPECT_EQ(tokenOf(0), std::nullopt);
    calls().release(page(QStringLiteral("a"), 20, QStringLiteral("t1"), 45));
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_EQ(model.rowCount(), 20);
    EXPECT_EQ(model.totalCount(), 45);
    EXPECT_TRUE(model.hasMore());

    // The first page may reset the model. From here on a reset would be an error, since a view
    // would lose its scroll position.
    resets.clear();
    model.rowAppeared(5); // not the last row
    EXPECT_EQ(calls().count(), 1);
    // Row 19 is the last of 20, and its appearance is what asks for the next page.
    model.rowAppeared(19);
    ASSERT_EQ(calls().count(), 2);
    EXPECT_EQ(tokenOf(1), QStringLiteral("t1"));
    EXPECT_TRUE(model.isLoadingMore());
    calls().release(page(QStringLiteral("b"), 5, std::nullopt, 45));
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_FALSE(model.hasMore());
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. Five rows behind the
    // existing 20 take rows 20 to 24.
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 20);
    EXPECT_EQ(inserts.at(0).at(2).toInt(), 24);

    // No token: the last row asks for nothing.
    model.rowAppeared(24);
    EXPECT_EQ(calls().count(), 2);
}

TEST_F(PagedListTest, TwoTriggersDuringANextPageSendOneRequest)
{
    loadFirst();
    // Three triggers follow, two through the last row and one direct. Together with the first page
    // they may bring the count to two, no higher.
    model.rowAppeared(19);
    model.rowAppeared(19);
    model.loadMore();
    EXPECT_EQ(calls().count(), 2);
    // Nor does a trigger while the first page is on its way.
    model.refresh();
    model.loadMore();
    EXPECT_EQ(calls().count(), 3);
}

TEST_F(PagedListTest, AStaleNextPageAfterAReloadIsDroppedAndLeavesTheNewFlagsAlone)
{
    loadFirst();
    model.loadMore();
    ASSERT_TRUE(model.isLoadingMore());
    model.refresh();
    // The refresh owns the list now: the old next page no longer counts as loading.
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.rowCount(), 20) << "a refresh keeps the rows until the new page replaces them";

    // Two requests are waiting: the old next page at index 0 and the refresh at index 1. Answering
    // the newer one first leaves the old one to arrive late.
    calls().releaseAt(1, page(QStringLiteral("r"), 20, QStringLiteral("r1")));
    EXPECT_EQ(ids(model).first(), QStringLiteral("r0"));
    ASSERT_FALSE(model.isLoading());

    // A new next page runs; the old one answers now and must change nothing.
    model.loadMore();
    ASSERT_TRUE(model.isLoadingMore());
    // Index 3 is the fourth request in all, after the first page, the old next page and the
    // refresh. It must carry the token the refresh brought, not the earlier t1.
    EXPECT_EQ(tokenOf(3), QStringLiteral("r1"));
    // The old next page is still the first one waiting. If it were accepted, the list would grow
    // to 40 rows and the token would become s1.
    calls().releaseAt(0, page(QStringLiteral("stale"), 20, QStringLiteral("s1")));
    EXPECT_EQ(model.rowCount(), 20);
    EXPECT_TRUE(model.isLoadingMore());
    EXPECT_EQ(model.nextPageToken(), QStringLiteral("r1"));
    // The new next page is the one request left, so its three comics join the 20 refreshed ones.
    calls().release(page(QStringLiteral("n"), 3, std::nullopt));
    EXPECT_EQ(model.rowCount(), 23);
    EXPECT_FALSE(model.isLoadingMore());
}

TEST_F(PagedListTest, ASortChangeDuringALoadShowsOnlyTheNewSort)
{
    // The two replies can arrive in either order, and each order can fail in its own way: an early
    // old reply can end the new load, a late one can overwrite its rows.
    for (const bool oldAnswersFirst : { true, false }) {
        SCOPED_TRACE(oldAnswersFirst ? "old answers first" : "new answers first");
        auto service = std::make_shared<FakeComicService>();
        // The list captures this variable by reference, so it is declared first and outlives the
        // list. Changing it between load() and reload() gives the two requests different sorts.
        ComicSort currentSort = ComicSort::latest;
        PagedListModel<Comic> list(20, [&](qint64 size, std::optional<QString> token) {
            auto task = service->listComics(size, std::move(token), currentSort, std::nullopt);
            return pageFrom(std::move(task), &ComicsListData::comics);
        });
        list.load();
        currentSort = ComicSort::mostRead;
        list.reload();
        EXPECT_EQ(list.rowCount(), 0);
        auto& c = service->listComicsCalls;
        ASSERT_EQ(c.pendingCount(), 2);
        EXPECT_EQ(std::get<2>(c.arguments(1)), ComicSort::mostRead);
        if (oldAnswersFirst) {
            c.releaseAt(0, page(QStringLiteral("latest"), 20, QStringLiteral("old")));
            EXPECT_EQ(list.rowCount(), 0);
            EXPECT_TRUE(list.isLoading()) << "the old reply cleared the new load's flag";
            c.release(page(QStringLiteral("read"), 20, QStringLiteral("new")));
        } else {
            c.releaseAt(1, page(QStringLiteral("read"), 20, QStringLiteral("new")));
            // The new sort is already shown when the old reply comes in. Its 20 comics and its
            // token must both be ignored, as the checks below read read0 and new.
            c.release(page(QStringLiteral("latest"), 20, QStringLiteral("old")));
        }
        EXPECT_FALSE(list.isLoading());
        EXPECT_EQ(list.items().first().id, QStringLiteral("read0"));
        EXPECT_EQ(list.nextPageToken(), QStringLiteral("new"));
    }
}

TEST_F(PagedListTest, APageOfFilteredOutRowsFetchesOnAndTheChainIsBounded)
{
    // Set before the first load, so the filter already applies to the first page.
    model.setVisibility([](const Comic& c) { return !c.id.startsWith(QStringLiteral("hidden")); });
    model.load();
    calls().release(page(QStringLiteral("hidden"), 20, QStringLiteral("t1")));
    ASSERT_EQ(calls().pendingCount(), 1) << "a page without a visible row stalls the list";
    // The follow-up request still belongs to the first load. The flag stays up until a page with a
    // visible row arrives, so no empty list is shown in between.
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(tokenOf(1), QStringLiteral("t1"));
    // Three hidden comics and one visible one: a single visible row is enough to end the chain.
    ComicsListData mixed = page(QStringLiteral("hidden"), 3, QStringLiteral("t2"));
    mixed.comics.append(comic(QStringLiteral("shown")));
    calls().release(mixed);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(ids(model), QStringList { QStringLiteral("shown") });
    EXPECT_EQ(calls().count(), 2);

    // A next page that hides everything goes on too, and a service that never shows anything
    // is followed only so far.
    model.loadMore();
    // The loop runs once more than the limit, for the page loadMore() asked for and then the
    // follow-ups. With a limit of 4 that would be five replies, and with the two earlier requests
    // seven in all, which is 3 + 4.
    for (int i = 0; i <= PagedListModelBase::maxHiddenPagesInARow; ++i) {
        ASSERT_EQ(calls().pendingCount(), 1) << i;
        calls().release(page(QStringLiteral("hidden"), 20, QStringLiteral("h") + QString::number(i)));
    }
    EXPECT_EQ(calls().pendingCount(), 0);
    EXPECT_EQ(calls().count(), 3 + PagedListModelBase::maxHiddenPagesInARow);
    EXPECT_FALSE(model.isLoadingMore());
    // Stopping at the limit is not the end of the list: the last hidden page gave a token, so
    // there is still more to ask for.
    EXPECT_TRUE(model.hasMore());
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(PagedListTest, AFailureKeepsRowsAndTokenAndTheRetryAsksForTheSamePage)
{
    loadFirst();
    model.loadMore();
    calls().fail(APIError::networkError(QStringLiteral("offline")));
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_EQ(model.rowCount(), 20);
    EXPECT_EQ(model.nextPageToken(), QStringLiteral("t1"));
    // The failed page is the footer's, not the list's error: the rows are not in error.
    EXPECT_TRUE(model.hasFailedPage());
    EXPECT_EQ(model.failedPageError(), QStringLiteral("Network error. Please check your connection."));
    EXPECT_TRUE(model.errorValue().isNull());

    // The retry is the third request, after the first page and the failed one, and repeats the
    // token of the failed one.
    model.retry();
    ASSERT_EQ(calls().count(), 3);
    EXPECT_EQ(tokenOf(2), QStringLiteral("t1"));
    EXPECT_FALSE(model.hasFailedPage()) << "asking again clears the failed page";
    calls().release(page(QStringLiteral("b"), 2, std::nullopt));
    EXPECT_EQ(model.rowCount(), 22);

    // A failed first page keeps the rows a refresh started from, and nobody hears of a failure
    // that belongs to a superseded load.
    model.refresh();
    model.refresh();
    // Index 0 is the first of the two refreshes, which the second has replaced. Its failure must
    // neither end the loading state nor set an error.
    calls().failAt(0, APIError::serverError());
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.errorValue().isNull());
    // This fails the refresh that counts. The error now belongs to the list itself, while the 22
    // rows stay.
    calls().fail(APIError::serverError());
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.rowCount(), 22);
    EXPECT_EQ(model.error(), errorText(APIError::Kind::ServerError));
}

TEST_F(PagedListTest, AReplyAfterTheModelIsGoneTouchesNothing)
{
    // Held by pointer so that the model can be destroyed while its request is still waiting. The
    // service belongs to the fixture and lives on to answer it.
    auto list = std::make_unique<PagedListModel<Comic>>(20, [this](qint64 size, std::optional<QString> token) {
        auto task = service->listComics(size, std::move(token), std::nullopt, std::nullopt);
        return pageFrom(std::move(task), &ComicsListData::comics);
    });
    list->load();
    list.reset();
    calls().release(page(QStringLiteral("a"), 20, QStringLiteral("t1")));
    calls().gate();
    // There is no value left to check. Getting here without a crash is the result.
    SUCCEED();
}

TEST_F(PagedListTest, AdRowsFollowEveryTwentiethItemOutsideTheItems)
{
    model.setAdInterval(20);
    // One item short of the interval, so setting the ad must not add a row yet.
    loadFirst(19);
    // Started before the ad is set and the second page arrives. The count is read at the very end,
    // after all the inserts and removals in between.
    const auto misreads = test::countMisreadRows(model, [this] { return rowsReadAsListed(model); });
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    model.setAd(QStringLiteral("the ad"));
    EXPECT_EQ(model.rowCount(), 19) << "fewer than 20 items: no ad row";

    model.loadMore();
    calls().release(page(QStringLiteral("b"), 26, QStringLiteral("t2")));
    // 45 items: an ad after the 20th and the 40th.
    EXPECT_EQ(model.itemCount(), 45);
    ASSERT_EQ(model.rowCount(), 47);
    // The 26 new items and the two ad rows between them go in as one block of 28 rows, from row 19
    // to row 46.
    ASSERT_EQ(inserts.count(), 1);
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 19);
    EXPECT_EQ(inserts.at(0).at(2).toInt(), 46);
    for (int row = 0; row < model.rowCount(); ++row) {
        // The first ad follows items 0 to 19 and so takes row 20. The next 20 items fill rows 21
        // to 40, which puts the second ad on row 41.
        const bool ad = row == 20 || row == 41;
        const QModelIndex index = model.index(row);
        EXPECT_EQ(model.data(index, PagedListModelBase::IsAdRole).toBool(), ad) << row;
        EXPECT_EQ(model.data(index, PagedListModelBase::AdRole), ad ? QVariant(QStringLiteral("the ad")) : QVariant()) << row;
        if (!ad) {
            const int item = model.data(index, PagedListModelBase::ItemIndexRole).toInt();
            // Row and item numbers must convert both ways. Row 21, just past the first ad, holds
            // item 20, and item 20 must lead back to row 21.
            EXPECT_EQ(model.rowOfItem(item), row);
            EXPECT_EQ(model.data(index, PagedListModel<Comic>::ItemRole).value<Comic>().id, model.items().at(item).id);
        }
    }

    // The ad going away and coming back moves only its rows.
    inserts.clear();
    // An invalid QVariant means there is no ad. The two ad rows are not next to each other, so
    // they leave in two separate removals.
    model.setAd(QVariant());
    EXPECT_EQ(model.rowCount(), 45);
    EXPECT_EQ(removals.count(), 2);
    model.setAd(QStringLiteral("another ad"));
    EXPECT_EQ(model.rowCount(), 47);
    ASSERT_EQ(inserts.count(), 2);
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 20);
    // The second insert is at 41, not 40, because the first ad row is already in place and has
    // moved the later items down by one.
    EXPECT_EQ(inserts.at(1).at(1).toInt(), 41);
    EXPECT_TRUE(model.isAdRow(41));
    EXPECT_EQ(*misreads, 0);
}

TEST_F(PagedListTest, TheErrorFollowsTheAppsLanguage)
{
    loadFirst();
    model.loadMore();
    calls().fail(APIError::networkError(QStringLiteral("offline")));
    // Attached after the failure, so it counts only the signals that the change of language
    // causes.
    QSignalSpy changes(&model, &PagedListModelBase::failedPageChanged);
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/test-i18n/common_zh_Hans.qm")));
    QCoreApplication::installTranslator(&chinese);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(model.failedPageError(), QString::fromUtf8("网络错误，请检查网络连接。"));
    QCoreApplication::removeTranslator(&chinese);
    // The text follows the translator both ways, so it cannot have been fixed when the failure
    // arrived.
    EXPECT_EQ(model.failedPageError(), QStringLiteral("Network error. Please check your connection."));
}

} // namespace
} // namespace morvi
