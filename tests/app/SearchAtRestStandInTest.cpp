// The search tab in the app's window, signed in to the stand-in, when the service fails while the
// user pages or filters: what fails is said where the user looks, with Retry, and nothing is sent
// again behind their back.
//
// - A next page of results that fails, with the user at the end of the list: the error and its
//   Retry come into view by themselves (the error is taller than the spinner it replaces), and
//   further scrolling at the end sends nothing; Retry asks once and the rows come.
// - The filters sheet offers the facets that came with the search, without asking for them apart;
//   when they could not be fetched, the error with Retry in the sheet, asked again each time the
//   sheet opens; once they come, the sheet offers them.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "ShellTestSupport.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

const int kWait = 15000;

class SearchAtRest : public ::testing::Test {
protected:
    void TearDown() override
    {
        qml.load(QStringLiteral("Item {}"));
        factory.reset();
        shell.reset();
    }

    /// The app in a phone-sized window, signed in, on the search tab.
    void start()
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        ASSERT_TRUE(signInThroughTheWindow(qml, *shell, { 390, 844 }, kWait)) << "Log In did not sign in";
        ASSERT_TRUE(qml.waitFor([&] { return shown("tab_search") != nullptr; }, kWait));
        qml.click(shown("tab_search"));
        ASSERT_TRUE(qml.waitFor([&] { return shown("searchField") != nullptr; }, kWait));
    }

    /// Types the query and presses Return, as a user searches.
    void search(const QString& query)
    {
        qml.typeText(shown("searchField"), query);
        qml.keyClick(Qt::Key_Return);
    }

    QQuickItem* shown(const char* name) const { return shownInWindow(qml.window(), QString::fromLatin1(name)); }
    QQuickItem* shownIn(const char* name, QQuickItem* in) const
    {
        for (QQuickItem* item : findAllInWindow(qml.window(), QString::fromLatin1(name))) {
            if (!isShown(item))
                continue;
            for (QQuickItem* up = item; up; up = up->parentItem()) {
                if (up == in)
                    return item;
            }
        }
        return nullptr;
    }
    static bool within(QQuickItem* item, QQuickItem* view)
    {
        const QRectF box = QmlTestHarness::sceneRect(item);
        const QRectF area = QmlTestHarness::sceneRect(view);
        return area.contains(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    /// A property of the search screen's view model.
    QVariant viewModelValue(const char* name) const
    {
        for (QQuickItem* up = shown("searchField"); up; up = up->parentItem()) {
            if (QObject* vm = up->property("viewModel").value<QObject*>())
                return vm->property(name);
        }
        return {};
    }

    StandInService service { { QStringLiteral("--comics"), QStringLiteral("60"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
};

TEST_F(SearchAtRest, AFailedNextPageShowsItsRetryWhereTheUserLooksAndScrollingSendsNothing)
{
    start();
    if (HasFatalFailure())
        return;
    search(QStringLiteral("e"));
    QQuickItem* list = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (list = shown("resultList")) && list->property("count").toInt() >= 20; }, kWait));
    qml.settle();
    const int firstPage = list->property("count").toInt();

    StandInService::Fault failing;
    failing.status = 500;
    failing.times = 1000;
    ASSERT_TRUE(service.injectFault(QStringLiteral("search"), failing));
    const qint64 before = service.requestCount(QStringLiteral("search"));

    // To the end, wheel turn after wheel turn as a user scrolls: the next page is asked for and
    // fails.
    QQuickItem* retry = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        retry = shownIn("pageRetryButton", list);
        if (!retry && !list->property("moving").toBool() && service.requestCount(QStringLiteral("search")) == before)
            qml.wheel(list, { 0, -480 }, { 0, -480 });
        return retry && !list->property("moving").toBool();
    }, kWait)) << "no Retry at the list's end";
    qml.settle();
    EXPECT_EQ(service.requestCount(QStringLiteral("search")) - before, 1);
    EXPECT_TRUE(within(shownIn("pageFailedText", list), list)) << "the error lies outside the list's view";
    EXPECT_TRUE(within(retry, list)) << "Retry lies below the fold";

    // Scrolling about at the end, a wheel's gestures each, sends nothing more.
    for (int turn = 0; turn < 3; ++turn) {
        qml.wheel(list, { 0, 120 }, { 0, 120 });
        qml.settle();
        qml.wheel(list, { 0, -480 }, { 0, -480 });
        qml.settle();
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        qml.settle();
    }
    ASSERT_TRUE(qml.waitFor([&] { return !list->property("moving").toBool(); }, kWait));
    qml.settle();
    EXPECT_EQ(service.requestCount(QStringLiteral("search")) - before, 1) << "the failed page was sent again without Retry";

    // Retry asks once, and the next page comes.
    ASSERT_TRUE(service.clearFaults());
    retry = shownIn("pageRetryButton", list);
    ASSERT_TRUE(retry);
    qml.click(retry);
    EXPECT_TRUE(qml.waitFor([&] { return list->property("count").toInt() > firstPage; }, kWait)) << "Retry brought nothing";
    EXPECT_FALSE(shownIn("pageRetryButton", list));
}

TEST_F(SearchAtRest, TheFiltersSheetOffersTheFacetsThatCameWithTheSearch)
{
    start();
    if (HasFatalFailure())
        return;
    search(QStringLiteral("e"));
    ASSERT_TRUE(qml.waitFor([&] { return shown("resultList") != nullptr; }, kWait));
    qml.click(shown("filterButton"));
    const auto chipShown = [&] { return shownStartingWithInWindow(qml.window(), QStringLiteral("sheet_chip_")) != nullptr; };
    EXPECT_TRUE(qml.waitFor(chipShown, kWait)) << "no facet chips in the sheet";
    EXPECT_EQ(service.requestCount(QStringLiteral("searchFilters")), 0) << "the facets were asked for apart";
    EXPECT_FALSE(shown("sheet_facetsError"));
}

TEST_F(SearchAtRest, TheFiltersSheetSaysTheFacetsFailedWithRetryAndAsksAgainWhenOpened)
{
    start();
    if (HasFatalFailure())
        return;
    StandInService::Fault failing;
    failing.status = 500;
    failing.times = 1000;
    ASSERT_TRUE(service.injectFault(QStringLiteral("search"), failing));
    ASSERT_TRUE(service.injectFault(QStringLiteral("searchFilters"), failing));
    const auto filtersAsked = [&] { return service.requestCount(QStringLiteral("searchFilters")); };
    search(QStringLiteral("e"));
    // The facets' failure has come back, not only reached the service.
    ASSERT_TRUE(qml.waitFor([&] {
        return shown("searchError") != nullptr && filtersAsked() == 1
            && !viewModelValue("facetsError").toString().isEmpty() && !viewModelValue("isFetchingFacets").toBool();
    }, kWait));

    // The sheet says why there is nothing to filter by, with Retry.
    qml.click(shown("filterButton"));
    QQuickItem* error = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (error = shown("sheet_facetsError")) != nullptr; }, kWait))
        << "the sheet does not say the filters failed";
    EXPECT_TRUE(qml.waitFor([&] { return filtersAsked() == 2; }, kWait)) << "opening the sheet did not ask again";
    // Pressed once the sheet has risen: it slides in from below the window.
    QQuickItem* retry = nullptr;
    const auto retryInWindow = [&] {
        retry = shownIn("retryButton", shown("sheet_facetsError"));
        return retry && within(retry, qml.window()->contentItem());
    };
    ASSERT_TRUE(qml.waitFor(retryInWindow, kWait)) << "the sheet's Retry stays out of the window";
    qml.click(retry);
    ASSERT_TRUE(qml.waitFor([&] { return filtersAsked() == 3 && shown("sheet_facetsError"); }, kWait));

    // The service answers again: Retry brings the facets into the sheet.
    ASSERT_TRUE(service.clearFaults());
    ASSERT_TRUE(qml.waitFor(retryInWindow, kWait));
    qml.click(retry);
    ASSERT_TRUE(qml.waitFor([&] { return shown("sheet_facetsError") == nullptr; }, kWait));
    const auto chipShown = [&] { return shownStartingWithInWindow(qml.window(), QStringLiteral("sheet_chip_")) != nullptr; };
    EXPECT_TRUE(qml.waitFor(chipShown, kWait)) << "no facet chips in the sheet";
}

} // namespace
