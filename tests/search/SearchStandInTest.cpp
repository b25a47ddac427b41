// Search and category browsing against the local stand-in over loopback: the query reaches the
// service exactly as typed (trimmed), facets come with the results, a category's comics page to
// the end, and the filters sheet keeps its edits when the facets arrive while it is open.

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
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace morvi;

namespace {

// Gives the client whatever token the fixture last stored. refreshTokens answers false at once, so
// a token the service turns down can't be swapped for a new one: SetUp has to store a good one
// before a test sends anything.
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
        // The client is given plain pointers to nam and tokens. Both are declared before it and so
        // destroyed after it, which keeps the pointers good while the fixture holds the client.
        client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &nam, &tokens);
        APIEndpoint login = APIEndpoint::Login { QStringLiteral("reader"), QStringLiteral("password123") };
        tokens.token = test::await(client->request<LoginData>(std::move(login))).accessToken;
    }

    // The demo user's name and password must match those SetUp logs in with. The 45 comics are
    // more than two pages of 20, so a category can need several pages.
    test::StandInService service { { QStringLiteral("--comics"), QStringLiteral("45"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    QNetworkAccessManager nam;
    StaticTokens tokens;
    std::shared_ptr<APIClient> client;
};

} // namespace

TEST_F(SearchAgainstStandIn, TheQueryArrivesIntactAndTheFacetsComeWithTheResults)
{
    SearchViewModel model(std::make_shared<SearchService>(client));
    // Spaces at both ends to be trimmed, and inside the text signs that mean something in a URL:
    // sent unescaped, the & would start another parameter and the # would cut off the rest as a
    // fragment.
    const QString typed = QStringLiteral("  a+b & c=d #1 ");
    model.updateDraftQuery(typed);
    test::await(model.submitSearch());
    EXPECT_NE(model.resultsState(), SearchViewModel::ResultsState::Error);

    const auto searches = service.lastRequests(5, QStringLiteral("search"));
    ASSERT_FALSE(searches.isEmpty());
    // The query stays encoded until QUrlQuery has split it. Decoded first, %26 would become a
    // plain & and the value would end at "a+b ".
    const QUrlQuery query(QUrl::fromEncoded(searches.last().target).query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), QStringLiteral("a+b & c=d #1"))
        << searches.last().target.toStdString();
    // The results bring their facet counts: the panel offers them, and nothing more is asked.
    EXPECT_TRUE(model.availableFacets().categories.has_value());
    EXPECT_TRUE(model.facetsError().isEmpty());
    EXPECT_TRUE(service.lastRequests(5, QStringLiteral("searchFilters")).isEmpty());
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
    // Without rows the check of each comic's categories below would pass having looked at nothing.
    ASSERT_GT(list.itemCount(), 0);
    // The cap ends the loop when hasMore stays true, so the check after it fails instead of the
    // test hanging. Twenty rounds are plenty: 45 comics at 20 a page fill three pages, 20, 20 and
    // 5.
    for (int guard = 0; guard < 20 && list.hasMore(); ++guard)
        test::await(list.loadNextPage());
    EXPECT_FALSE(list.hasMore());
    EXPECT_FALSE(list.error());
    for (const Comic& comic : list.items())
        EXPECT_TRUE(comic.categories.contains(chosen.title)) << comic.id.toStdString();
    // The log reads from oldest to newest, so with room for 200 entries first() is the request
    // appear sent. There is at least one, since the list has rows.
    const auto first = service.lastRequests(200, QStringLiteral("comics")).first();
    const QUrlQuery query(QUrl::fromEncoded(first.target).query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("20"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sort")), QStringLiteral("updated"));
}

TEST_F(SearchAgainstStandIn, TheFiltersSheetKeepsItsEditsWhenTheFacetsArrive)
{
    // The search fails, so its facets are asked for apart, and they take a while; the reader opens
    // the sheet and edits before they come. Long enough for the sheet to slide in on a slow build
    // (a sanitizer's, under load took more than a second).
    test::StandInService::Fault failing;
    failing.status = 500;
    ASSERT_TRUE(service.injectFault(QStringLiteral("search"), failing));
    test::StandInService::Fault slow;
    slow.delayMs = 4000;
    ASSERT_TRUE(service.injectFault(QStringLiteral("searchFilters"), slow));
    SearchViewModel model(std::make_shared<SearchService>(client));
    CategoryGridModel grid(std::make_shared<CategoryService>(client));
    // Declared after the two models, so it is destroyed before them and the QML scene doesn't
    // outlive the objects its properties point to.
    test::QmlTestHarness qml;
    QQuickItem* stack = qml.load(QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import MorviComic.Search
        StackView {
            id: pageStack
            focus: true
            property SearchViewModel searchModel
            property CategoryGridModel grid
            initialItem: SearchView { viewModel: pageStack.searchModel; categoryGrid: pageStack.grid; stack: pageStack }
        })"),
        { 390, 844 }, { { QStringLiteral("searchModel"), QVariant::fromValue(&model) }, { QStringLiteral("grid"), QVariant::fromValue(&grid) } });
    ASSERT_TRUE(stack);
    // Walks the window's items breadth first and returns the first visible one with this name, or
    // null. It starts at the content item, not at stack, because a Qt Quick Controls popup is
    // shown under a parent outside the item that declares it. isVisible is false under a hidden
    // parent too, so a hidden sheet's controls don't count.
    const auto inWindow = [&](const QString& name) -> QQuickItem* {
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == name && item->isVisible())
                return item;
            queue << item->childItems();
        }
        return nullptr;
    };
    // The same walk by name prefix, since the test doesn't settle which facet value comes first.
    // Null means no chip is showing.
    const auto firstChip = [&]() -> QQuickItem* {
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName().startsWith(QStringLiteral("sheet_chip_")) && item->isVisible())
                return item;
            queue << item->childItems();
        }
        return nullptr;
    };

    qml.typeText(qml.find(QStringLiteral("searchField")), QStringLiteral("a"));
    qml.keyClick(Qt::Key_Return);
    ASSERT_TRUE(qml.waitFor([&] { return model.resultsState() == SearchViewModel::ResultsState::Error; }));
    ASSERT_TRUE(model.isFetchingFacets());
    qml.click(qml.find(QStringLiteral("filterButton")));
    // The sheet slides in: wait until its switch is inside the window.
    ASSERT_TRUE(qml.waitFor([&] {
        // The switch may not exist yet, so null is checked first. Its lower edge must be above
        // 844, the window's height, or a click on it could land outside the window.
        QQuickItem* completed = inWindow(QStringLiteral("completedSwitch"));
        return completed && test::QmlTestHarness::sceneRect(completed).bottom() < 844
            && test::QmlTestHarness::sceneRect(inWindow(QStringLiteral("filtersApply"))).top() >= 0;
    }, 5000));
    qml.settle();
    EXPECT_EQ(firstChip(), nullptr) << "no facets yet";
    EXPECT_NE(inWindow(QStringLiteral("sheet_facetsLoading")), nullptr) << "the sheet says the filters are coming";

    // Edit the sort and the switch before the facets land.
    qml.click(inWindow(QStringLiteral("completedSwitch")));
    // The first Down opens the list, the next moves to the second order, Return takes it.
    inWindow(QStringLiteral("sortPicker"))->forceActiveFocus();
    qml.keyClick(Qt::Key_Down);
    qml.keyClick(Qt::Key_Down);
    qml.keyClick(Qt::Key_Return);
    // Both edits are confirmed before the facets arrive, so a different value afterwards points to
    // their arrival.
    ASSERT_TRUE(inWindow(QStringLiteral("completedSwitch"))->property("checked").toBool());
    ASSERT_EQ(inWindow(QStringLiteral("sortPicker"))->property("currentIndex").toInt(), 1);

    // The facets land: their chips show, and the edits stay.
    ASSERT_TRUE(qml.waitFor([&] { return !model.isFetchingFacets() && firstChip() != nullptr; }, 15000));
    qml.settle();
    EXPECT_EQ(inWindow(QStringLiteral("sheet_facetsLoading")), nullptr);
    EXPECT_TRUE(inWindow(QStringLiteral("completedSwitch"))->property("checked").toBool());
    EXPECT_EQ(inWindow(QStringLiteral("sortPicker"))->property("currentIndex").toInt(), 1);
    qml.click(firstChip());

    // Apply sends all three.
    qml.click(inWindow(QStringLiteral("filtersApply")));
    ASSERT_TRUE(qml.waitFor([&] { return model.resultsState() != SearchViewModel::ResultsState::Searching; }, 10000));
    EXPECT_EQ(model.appliedFilters().finished, std::optional<bool>(true));
    EXPECT_EQ(model.appliedFilters().sortOrder, SearchSortOrder::latest);
    const SearchFilters& applied = model.appliedFilters();
    // The clicked chip may belong to any of these four groups, so their sizes are added up: one
    // chip, one value in total.
    EXPECT_EQ(applied.categories.size() + applied.tags.size() + applied.translationTeams.size() + applied.languages.size(), 1);
    const auto searches = service.lastRequests(1, QStringLiteral("search"));
    ASSERT_EQ(searches.size(), 1);
    const QUrlQuery query(QUrl::fromEncoded(searches.last().target).query(QUrl::FullyEncoded));
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("finished")).isEmpty()) << searches.last().target.toStdString();
}
