/*
 * Drives the category grid model and the comic list of one category against recording fakes, with
 * no network or window. A test either sets an answer or a failure beforehand, or leaves a call
 * pending and releases it by hand to decide the order in which replies arrive. It then checks both
 * the arguments the model sent and the state it ended in. The comic list tests share a fixture
 * whose category title, built from the id, returns as the filter in the recorded request.
 */
#include "Morvi_Comic/Search/CategoryBrowsing.h"

#include "MorviKit/Networking/APIError.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace morvi;
using morvi::test::FakeAdService;
using morvi::test::FakeCategoryService;
using morvi::test::FakeComicService;

namespace {

Category category(const QString& id)
{
    Category c;
    c.id = id;
    c.title = QStringLiteral("Category ") + id;
    return c;
}

// The total is just the number of ids given. A missing token marks the last page, which is what
// makes hasMore() false in the sort test below.
ComicsListData comics(QStringList ids, std::optional<QString> token)
{
    ComicsListData data;
    for (const QString& id : ids) {
        Comic c;
        c.id = id;
        data.comics.append(c);
    }
    data.nextPageToken = std::move(token);
    data.totalCount = ids.size();
    return data;
}

QStringList idsOf(const CategoryComicListModel& model)
{
    QStringList out;
    for (const Comic& c : model.items())
        out.append(c.id);
    return out;
}

} // namespace

TEST(CategoryGrid, ColumnCountFollowsTheSizeClass)
{
    EXPECT_EQ(categoryGridColumnCount(true), 3);
    EXPECT_EQ(categoryGridColumnCount(false), 2);
    // An unknown size class takes the narrow layout's two columns.
    EXPECT_EQ(categoryGridColumnCount(std::nullopt), 2);
}

TEST(CategoryGrid, ReloadsPageOneAndKeepsTilesWhenThatFails)
{
    auto service = std::make_shared<FakeCategoryService>();
    CategoryGridModel grid(service);
    CategoriesListData page;
    page.categories = { category(QStringLiteral("1")), category(QStringLiteral("2")) };
    service->listCategoriesCalls.answer(page);
    morvi::test::await(grid.load());
    ASSERT_EQ(service->listCategoriesCalls.count(), 1);
    // A first page is asked for as 20 entries with no page token.
    EXPECT_EQ(std::get<0>(service->listCategoriesCalls.arguments(0)), 20);
    EXPECT_FALSE(std::get<1>(service->listCategoriesCalls.arguments(0)).has_value());
    EXPECT_EQ(grid.categories().size(), 2);

    // The failure stays in force for later calls too: this grid's second load and the first load
    // of `fresh` both meet it, until answer(page) replaces it.
    service->listCategoriesCalls.failWith(APIError::serverError());
    morvi::test::await(grid.load());
    EXPECT_EQ(grid.categories().size(), 2);
    EXPECT_TRUE(grid.errorMessage().isEmpty()) << "the tiles shown stay, with no error over them";
    EXPECT_EQ(grid.actionError(), QStringLiteral("Something went wrong. Please try again.")) << "and the notice says so";

    // With no tiles, a failure is the grid's error (with Retry), never a blank page.
    CategoryGridModel fresh(service);
    morvi::test::await(fresh.load());
    EXPECT_TRUE(fresh.categories().isEmpty());
    EXPECT_EQ(fresh.errorMessage(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_FALSE(fresh.isLoading());
    service->listCategoriesCalls.answer(page);
    // retry() is not awaited, so the checks after it rely on the fake's ready answer having been
    // taken in by the time it returns.
    fresh.retry();
    EXPECT_EQ(fresh.categories().size(), 2);
    EXPECT_TRUE(fresh.errorMessage().isEmpty());

    // A grid without a service must still finish its load, and stays empty.
    CategoryGridModel withoutService(nullptr);
    morvi::test::await(withoutService.load());
    EXPECT_TRUE(withoutService.categories().isEmpty());
}

class CategoryComicListTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeComicService> comicService = std::make_shared<FakeComicService>();
    std::shared_ptr<FakeAdService> adService = std::make_shared<FakeAdService>();
    // Declared after both fakes because members are initialised in declaration order and the model
    // is handed them here.
    CategoryComicListModel model { category(QStringLiteral("7")), comicService, adService };
};

TEST_F(CategoryComicListTest, FirstAppearanceLoadsPageOneThenTheAdOnce)
{
    // The task is kept, not awaited: it cannot finish until the test releases the page and then
    // the ad further down.
    auto appear = model.appear();
    ASSERT_EQ(comicService->listComicsCalls.pendingCount(), 1);
    const auto& first = comicService->listComicsCalls.arguments(0);
    EXPECT_EQ(std::get<0>(first), 20);
    EXPECT_FALSE(std::get<1>(first).has_value());
    EXPECT_EQ(std::get<2>(first), std::optional(ComicSort::updated));
    // The request filters by the category's title, not by its id "7".
    EXPECT_EQ(std::get<3>(first), std::optional(QStringLiteral("Category 7")));
    EXPECT_FALSE(std::get<4>(first).has_value());
    EXPECT_EQ(adService->fetchAdCalls.count(), 0); // the ad waits for the first page
    // Releasing the page resumes the model at once, so the ad request is already pending on the
    // next line.
    comicService->listComicsCalls.release(comics({ QStringLiteral("a"), QStringLiteral("b") }, QStringLiteral("p2")));
    ASSERT_EQ(adService->fetchAdCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<0>(adService->fetchAdCalls.arguments(0)), QStringLiteral("zone_43"));
    adService->fetchAdCalls.release(Ad { QStringLiteral("ad"), QStringLiteral("https://ads.example/x"), QStringLiteral("https://ads.example/x.png") });
    morvi::test::await(std::move(appear));
    EXPECT_TRUE(model.ad().isValid());

    // Coming back with rows sends nothing; a pull to refresh reloads page 1 but asks no new ad.
    morvi::test::await(model.appear());
    EXPECT_EQ(comicService->listComicsCalls.count(), 1);
    comicService->listComicsCalls.answer(comics({ QStringLiteral("c") }, std::nullopt));
    morvi::test::await(model.reloadFirstPage());
    EXPECT_EQ(comicService->listComicsCalls.count(), 2);
    EXPECT_EQ(adService->fetchAdCalls.count(), 1);
}

TEST_F(CategoryComicListTest, ChoosingASortReloadsEvenTheSameOneAndDropsStalePages)
{
    comicService->listComicsCalls.answer(comics({ QStringLiteral("a") }, QStringLiteral("p2")));
    morvi::test::await(model.reloadFirstPage());
    // Back to holding calls: the answer set above would otherwise complete the next two requests
    // immediately and leave no race to test.
    comicService->listComicsCalls.gate();

    // A next page of the old order is on its way when the order changes: it must not be shown.
    auto nextPage = model.loadNextPage();
    auto resort = model.chooseSort(ComicSort::mostRead);
    EXPECT_TRUE(model.items().isEmpty()); // the list empties at once
    ASSERT_EQ(comicService->listComicsCalls.pendingCount(), 2);
    EXPECT_EQ(std::get<2>(comicService->listComicsCalls.arguments(2)), std::optional(ComicSort::mostRead));
    // arguments() counts all calls made, releaseAt() only those still pending. Pending are the old
    // next page (0) and the re-sorted first page (1), so "m1" arrives first and the stale page
    // last. Were the late page accepted, "stale" would be in the list and its token "p3" would
    // make hasMore() true.
    comicService->listComicsCalls.releaseAt(1, comics({ QStringLiteral("m1") }, std::nullopt));
    comicService->listComicsCalls.release(comics({ QStringLiteral("stale") }, QStringLiteral("p3")));
    morvi::test::await(std::move(nextPage));
    morvi::test::await(std::move(resort));
    EXPECT_EQ(idsOf(model), QStringList { QStringLiteral("m1") });
    EXPECT_FALSE(model.hasMore());

    auto again = model.chooseSort(ComicSort::mostRead);
    ASSERT_EQ(comicService->listComicsCalls.pendingCount(), 1);
    comicService->listComicsCalls.release(comics({ QStringLiteral("m1") }, std::nullopt));
    morvi::test::await(std::move(again));
    // Four requests: the first page, the stale next page, and mostRead twice, since choosing the
    // current order again still reloads.
    EXPECT_EQ(comicService->listComicsCalls.count(), 4);
    const QVariantList options = model.sortOptions();
    ASSERT_EQ(options.size(), 4);
    EXPECT_TRUE(options.at(1).toMap().value(QStringLiteral("checked")).toBool());
    EXPECT_FALSE(options.at(0).toMap().value(QStringLiteral("checked")).toBool());
}
