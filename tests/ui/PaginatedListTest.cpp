/*
 * Checks the paging of a list at two levels. The controller is driven directly first: its static
 * rule and the signal it sends from rowAppeared must agree, and its error value must map to a
 * message. The QML list is then loaded in an offscreen harness, where loadMore and retry raise
 * counters that the tests read back as properties. Each step there changes a property, adds rows
 * or scrolls, lets the harness settle, and then compares the counters or the footers' visibility.
 * The tests play the list's owner by setting isLoading, hasMore and error themselves.
 */
#include "MorviUI/PaginatedListController.h"
#include "support/QmlTestHarness.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using morvi::PaginatedListController;
using morvi::test::QmlTestHarness;

namespace {

// ---- The load-more rule.

struct RuleCase {
    const char* name;
    qsizetype row;
    qsizetype count;
    bool hasMore;
    bool isLoading;
    bool asks;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class LoadMoreRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LoadMoreRuleTest, OnlyTheLastRowWithMoreAndNothingLoadingAsks)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(PaginatedListController::shouldLoadMore(c.row, c.count, c.hasMore, c.isLoading), c.asks);

    // The controller applies the same rule to each row it is told about, once per appearance.
    PaginatedListController controller;
    // The state has to be in place before rowAppeared, which is judged against it, and the spy has
    // to exist by then, since it records only signals sent after its construction.
    controller.setCount(int(c.count));
    controller.setHasMore(c.hasMore);
    controller.setLoading(c.isLoading);
    QSignalSpy asked(&controller, &PaginatedListController::loadMoreRequested);
    controller.rowAppeared(int(c.row));
    EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
}

// Rows count from 0, so of 20 rows the last is 19 and 20 is past the end. NegativeRow guards the
// arithmetic: with a count of 0 the last index works out as -1, so comparing row with count - 1
// alone would ask for row -1.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadMoreRuleTest,
    ::testing::Values(
        RuleCase{"LastRow", 19, 20, true, false, true},
        RuleCase{"OnlyRow", 0, 1, true, false, true},
        RuleCase{"NotLast", 18, 20, true, false, false},
        RuleCase{"FirstOfMany", 0, 20, true, false, false},
        RuleCase{"NoMore", 19, 20, false, false, false},
        RuleCase{"Loading", 19, 20, true, true, false},
        RuleCase{"NoMoreAndLoading", 19, 20, false, true, false},
        RuleCase{"EmptyList", 0, 0, true, false, false},
        RuleCase{"PastTheEnd", 20, 20, true, false, false},
        RuleCase{"NegativeRow", -1, 0, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaginatedListControllerTest, AnyTextIsAnErrorAndNullOrUndefinedIsNone)
{
    // Whether an error shows hangs on the kind of value, not on its length: empty text is still an
    // error, with an empty message. The placeholder row makes sure the message is passed on
    // without being used as a format string.
    const struct {
        const char* name;
        QVariant error;
        bool shows;
        QString message;
    } cases[] = {
        {"undefined", QVariant(), false, {}},
        {"null", QVariant::fromValue(nullptr), false, {}},
        {"text", QStringLiteral("Bad request"), true, QStringLiteral("Bad request")},
        {"empty text", QString(""), true, QString()},
        {"placeholders", QStringLiteral("%1 %@ %lld"), true, QStringLiteral("%1 %@ %lld")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaginatedListController controller;
        controller.setError(c.error);
        EXPECT_EQ(controller.showsError(), c.shows);
        EXPECT_EQ(controller.errorMessage(), c.message);
    }
}

// ---- The list itself, driven offscreen.

// 100-high rows in a 600-high list: six rows show, the rest are made only when scrolled to.
constexpr auto listQml = R"(
import QtQuick
import MorviUI
PaginatedList {
    id: list
    property int loads: 0
    property int retries: 0
    property int made: 0
    items: ListModel { id: rows }
    function addRows(n) { for (let i = 0; i < n; ++i) rows.append({ name: "Row " + rows.count }) }
    onLoadMore: loads++
    onRetry: retries++
    content: Component {
        Rectangle {
            width: ListView.view.width
            height: 100
            color: "#ddd"
            Text { text: model.name; textFormat: Text.PlainText }
            Component.onCompleted: list.made++
        }
    }
}
)";

class PaginatedListTest : public ::testing::Test
{
protected:
    // The properties go in with the load and the rows come after, so hasMore, isLoading and error
    // are set before a row can appear. It uses EXPECT because gtest's ASSERT macros cannot be used
    // in a function that returns a value; the caller asserts on the returned pointer.
    QQuickItem* load(int rows, const QVariantMap& properties)
    {
        m_list = m_qml.load(QString::fromUtf8(listQml), {390, 600}, properties);
        EXPECT_TRUE(m_list);
        if (m_list)
            addRows(rows);
        return m_list;
    }
    void addRows(int n)
    {
        // A QML function's untyped parameter is a QVariant to the meta-object system, so the
        // argument has to be passed as one for the call to match.
        QMetaObject::invokeMethod(m_list, "addRows", Q_ARG(QVariant, n));
        m_qml.settle();
    }
    int loads() const { return m_list->property("loads").toInt(); }
    int retries() const { return m_list->property("retries").toInt(); }
    void scrollToEnd()
    {
        QMetaObject::invokeMethod(m_list, "positionViewAtEnd");
        m_qml.settle();
    }
    void scrollToTop()
    {
        QMetaObject::invokeMethod(m_list, "positionViewAtBeginning");
        m_qml.settle();
    }
    void set(const char* name, const QVariant& value)
    {
        m_list->setProperty(name, value);
        m_qml.settle();
    }
    // False both for an item that is not found and for one that exists but is hidden.
    bool shown(const char* objectName)
    {
        QQuickItem* item = m_qml.find(QString::fromLatin1(objectName));
        return item && item->isVisible();
    }

    QmlTestHarness m_qml;
    // Null until load() has run. The helpers use it unchecked, so a test starts with
    // ASSERT_TRUE(load(...)).
    QQuickItem* m_list = nullptr;
};

TEST_F(PaginatedListTest, AsksOnceWhenTheLastRowComesIntoViewAndAgainOnlyWhenItComesBack)
{
    // 30 rows of 100 make 3000 in a 600-high view, so row 29 starts well out of sight.
    ASSERT_TRUE(load(30, {{QStringLiteral("hasMore"), true}}));
    EXPECT_EQ(loads(), 0) << "the last row is far below";
    EXPECT_LT(m_list->property("made").toInt(), 30) << "rows are made lazily";

    scrollToEnd();
    EXPECT_EQ(loads(), 1);

    // The owner is loading: the last row coming back asks for nothing.
    set("isLoading", true);
    scrollToTop();
    scrollToEnd();
    EXPECT_EQ(loads(), 1);

    // The load ends without new rows while the last row is on screen: still nothing ...
    set("isLoading", false);
    EXPECT_EQ(loads(), 1);
    // ... until that row comes into view again.
    scrollToTop();
    EXPECT_EQ(loads(), 1) << "rows other than the last never ask";
    scrollToEnd();
    EXPECT_EQ(loads(), 2);

    // A page arrives: its new last row asks as it comes into view.
    addRows(10);
    // With 40 rows the last is row 39; row 29, which asked before, is now an ordinary row.
    scrollToEnd();
    EXPECT_EQ(loads(), 3);
}

TEST_F(PaginatedListTest, ShortAndEmptyListsAndNoMorePages)
{
    // Three rows take 300 of 600, so the last is in view from the start and asks at once;
    // scrolling to the end moves nothing and must not make it ask twice.
    const struct {
        const char* name;
        int rows;
        bool hasMore;
        int loadsAfterLoad;
        int loadsAfterScrolling;
    } cases[] = {
        {"a short first page shows its last row at once", 3, true, 1, 1},
        {"an empty list has no row to come into view", 0, true, 0, 0},
        {"no more pages", 30, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case keeps the counters starting at 0.
        QmlTestHarness qml;
        QQuickItem* list = qml.load(QString::fromUtf8(listQml), {390, 600}, {{QStringLiteral("hasMore"), c.hasMore}});
        ASSERT_TRUE(list);
        QMetaObject::invokeMethod(list, "addRows", Q_ARG(QVariant, c.rows));
        qml.settle();
        EXPECT_EQ(list->property("loads").toInt(), c.loadsAfterLoad);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        qml.settle();
        EXPECT_EQ(list->property("loads").toInt(), c.loadsAfterScrolling);
        EXPECT_FALSE(qml.find(QStringLiteral("loadingFooter"))->isVisible());
        EXPECT_FALSE(qml.find(QStringLiteral("errorFooter"))->isVisible());
    }
}

struct FooterCase {
    const char* name;
    bool isLoading;
    QVariant error;
    bool spinner;
    bool errorView;
};

void PrintTo(const FooterCase& c, std::ostream* os) { *os << c.name; }

// PaginatedListTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class PaginatedListFooterTest : public PaginatedListTest, public ::testing::WithParamInterface<FooterCase> {};

TEST_P(PaginatedListFooterTest, SpinnerWhileLoadingThenTheError)
{
    const FooterCase& c = GetParam();
    ASSERT_TRUE(load(2, {{QStringLiteral("isLoading"), c.isLoading}, {QStringLiteral("error"), c.error}}));
    EXPECT_EQ(shown("loadingFooter"), c.spinner);
    EXPECT_EQ(shown("errorFooter"), c.errorView);
    if (c.spinner && c.errorView) {
        // Scene coordinates are needed because an item's own position is relative to its parent.
        const QRectF spinner = QmlTestHarness::sceneRect(m_qml.find(QStringLiteral("loadingFooter")));
        const QRectF error = QmlTestHarness::sceneRect(m_qml.find(QStringLiteral("errorFooter")));
        EXPECT_LE(spinner.bottom(), error.top()) << "the spinner comes first";
    }
    if (c.errorView) {
        QQuickItem* description = m_qml.find(QStringLiteral("errorFooter"))->findChild<QQuickItem*>(QStringLiteral("description"));
        ASSERT_TRUE(description);
        // The markup and the %1 of the Error case must arrive in the text property unchanged.
        EXPECT_EQ(description->property("text").toString(), c.error.toString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, PaginatedListFooterTest,
    ::testing::Values(
        FooterCase{"Idle", false, QVariant(), false, false},
        FooterCase{"Loading", true, QVariant(), true, false},
        FooterCase{"Error", false, QStringLiteral("<b>Bad</b> request %1"), false, true},
        FooterCase{"LoadingAndError", true, QStringLiteral("Conflict"), true, true},
        FooterCase{"NullError", false, QVariant::fromValue(nullptr), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaginatedListTest, RetryCallsTheRetryActionNotLoadMore)
{
    // A short page with more to come: its last row has already asked once.
    ASSERT_TRUE(load(2, {{QStringLiteral("hasMore"), true}, {QStringLiteral("error"), QStringLiteral("Bad request")}}));
    ASSERT_EQ(loads(), 1);

    QQuickItem* retry = m_qml.find(QStringLiteral("errorFooter"))->findChild<QQuickItem*>(QStringLiteral("retryButton"));
    ASSERT_TRUE(retry);
    m_qml.click(retry);
    EXPECT_EQ(retries(), 1);
    // The second click shows that the button still works while the error stays set, and the load
    // count after it that retrying is not counted as a load.
    m_qml.click(retry);
    EXPECT_EQ(retries(), 2);
    EXPECT_EQ(loads(), 1);

    // Clearing the error removes the footer.
    set("error", QVariant::fromValue(nullptr));
    EXPECT_FALSE(shown("errorFooter"));
}

TEST(PaginatedListLoadTest, LoadsWithoutWarnings)
{
    // One snippet for each kind of model: none, a number, whose delegates read index, and a
    // JavaScript array, whose delegates read modelData.
    for (const char* qml : {"PaginatedList {}",
                            "PaginatedList { items: 3; isLoading: true; error: \"x\"; content: Component { Text { text: index } } }",
                            "PaginatedList { items: [\"a\", \"b\"]; hasMore: true; content: Component { Text { text: modelData } } }"}) {
        SCOPED_TRACE(qml);
        QmlTestHarness harness;
        ASSERT_TRUE(harness.load(QStringLiteral("import QtQuick\nimport MorviUI\n") + QString::fromUtf8(qml)));
        EXPECT_FALSE(harness.grab().isNull());
    }
}

} // namespace
