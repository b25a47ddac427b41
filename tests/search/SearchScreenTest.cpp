// The search screen offscreen over a real view model and recording services: what it shows in
// each mode, that only the user's typing asks for suggestions, and the filters sheet.

#include "Morvi_Comic/Search/CategoryBrowsing.h"
#include "Morvi_Comic/Search/SearchViewModel.h"
#include "MorviUI/MorviColors.h"
#include "MorviUI/MorviLayout.h"

#include "fakes/FakeServices.h"
#include "support/QmlTestHarness.h"

#include <QFontMetricsF>
#include <QQuickItem>
#include <QScopeGuard>
#include <QQuickWindow>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <gtest/gtest.h>

using namespace morvi;
using morvi::test::FakeCategoryService;
using morvi::test::FakeSearchService;
using morvi::test::QmlTestHarness;
using morvi::test::RecordedCall;

namespace {

// Stands in for the view model's delay: it records the length in milliseconds and stays suspended
// until the test releases it, so no test depends on real time. As a free function it has its
// parameters copied into the coroutine frame, where they outlast the suspension; the captures of a
// coroutine lambda would live only as long as the lambda object.
QCoro::Task<void> gatedSleep(RecordedCall<int(qint64)>* sleeps, std::chrono::milliseconds delay)
{
    co_await (*sleeps)(delay.count());
}

// Ids run from c0 to c(count-1), and the tests look up rows by them, such as "result_c0". The
// total equals the count, so 25 comics are announced as "25 results".
SearchResultsData results(int count)
{
    SearchResultsData data;
    for (int i = 0; i < count; ++i) {
        Comic c;
        c.id = QStringLiteral("c%1").arg(i);
        c.title = QStringLiteral("海贼王 %1").arg(i);
        c.authors = { QStringLiteral("Oda") };
        c.tags = { QStringLiteral("action") };
        c.totalReads = 12345;
        data.comics.append(c);
    }
    data.totalCount = count;
    return data;
}

class SearchScreenTest : public ::testing::Test {
protected:
    SearchScreenTest()
    {
        // An empty filters reply is the default. Tests that need chips replace it before calling
        // show(). No search answer is set here, so each test supplies its own before it searches.
        search->getFiltersCalls.answer(FiltersData {});
        CategoriesListData page;
        // Four tiles, k0 to k3; a test that waits for "category_k3" is waiting for the last one.
        for (int i = 0; i < 4; ++i)
            page.categories.append(Category { QStringLiteral("k%1").arg(i), QStringLiteral("Category %1").arg(i), {}, {}, {}, {} });
        categories->listCategoriesCalls.answer(page);
    }

    // Loads the screen in a window of the given size. The width class is passed separately and not
    // worked out from the size here, so a wide test has to give both. The result can be null, so
    // callers assert on it before using the other helpers.
    QQuickItem* show(QSize size = { 390, 844 }, bool regularWidth = false)
    {
        QQuickItem* root = qml.load(QStringLiteral("import MorviComic.Search\nSearchView {}"), size,
            { { QStringLiteral("viewModel"), QVariant::fromValue(&viewModel) },
                { QStringLiteral("categoryGrid"), QVariant::fromValue(&grid) },
                { QStringLiteral("regularWidth"), regularWidth } });
        qml.settle();
        return root;
    }

    // Popups live in the window's overlay, outside the screen's own item tree.
    QQuickItem* findInWindow(const QString& name) const
    {
        // Searches breadth first from the window's root item, so it covers the ordinary screen too
        // and returns the match nearest the root. Until a popup's items exist the result is null,
        // which callers polling for a sheet must allow for.
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == name)
                return item;
            queue << item->childItems();
        }
        return nullptr;
    }

    // Needs a loaded screen: the title item is used without a null check.
    QString title() const { return qml.find(QStringLiteral("searchTitle"))->property("text").toString(); }
    // An item that was never created and one that is hidden both count as not shown.
    bool shown(const char* name) const
    {
        QQuickItem* item = qml.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }

    // Member order matters. The view model's sleep function uses this recorder and the models take
    // the fakes, so those are declared first. Destruction runs in reverse, so the harness goes
    // first, while the models its screen is bound to still exist.
    RecordedCall<int(qint64)> sleeps;
    std::shared_ptr<FakeSearchService> search = std::make_shared<FakeSearchService>();
    std::shared_ptr<FakeCategoryService> categories = std::make_shared<FakeCategoryService>();
    SearchViewModel viewModel { search, [this](std::chrono::milliseconds d) { return gatedSleep(&sleeps, d); } };
    CategoryGridModel grid { categories };
    QmlTestHarness qml;
};

} // namespace

TEST_F(SearchScreenTest, BrowseThenSuggestThenResults)
{
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(title(), QStringLiteral("Search"));
    EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("category_k3")) != nullptr; }));
    EXPECT_EQ(categories->listCategoriesCalls.count(), 1);

    QQuickItem* field = qml.find(QStringLiteral("searchField"));
    qml.typeText(field, QStringLiteral("ab"));
    EXPECT_EQ(viewModel.draftQuery(), QStringLiteral("ab"));
    EXPECT_TRUE(shown("suggestions"));
    EXPECT_EQ(title(), QStringLiteral("Search"));
    // Each of the two typed letters started a delay. All are released, including any superseded
    // one, yet only one suggestion request may follow: the delay begun at "a" must not send its
    // own.
    while (sleeps.pendingCount() > 0)
        sleeps.release(0);
    ASSERT_EQ(search->autocompleteCalls.count(), 1);
    // The trailing space in "abc " is deliberate: once chosen, both the field and the query must
    // read "abc".
    search->autocompleteCalls.release(AutocompleteData { { QStringLiteral("abc "), QStringLiteral("abd") } });
    qml.settle();
    ASSERT_NE(qml.find(QStringLiteral("suggestion_1")), nullptr);

    // Choosing a suggestion sets the field from code: it searches at once and asks for no new
    // suggestions.
    search->searchCalls.answer(results(25));
    qml.click(qml.find(QStringLiteral("suggestion_0")));
    qml.settle();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("abc"));
    // Still the two delays from typing "a" and "b". A third would mean that setting the field from
    // code had been taken for typing.
    EXPECT_EQ(sleeps.count(), 2);
    EXPECT_EQ(std::get<0>(search->searchCalls.lastArguments()), QStringLiteral("abc"));
    EXPECT_EQ(title(), QStringLiteral("Results"));
    EXPECT_EQ(qml.find(QStringLiteral("resultCount"))->property("text").toString(), QStringLiteral("25 results"));
    EXPECT_TRUE(shown("filterButton"));
    EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("result_c0")) != nullptr; }));

    // Escape resets the search and brings the categories back.
    field->forceActiveFocus();
    // Key events go to the focused item, and the click on a suggestion may have moved the focus,
    // so the field is given it back first.
    qml.keyClick(Qt::Key_Escape);
    qml.settle();
    EXPECT_EQ(viewModel.contentMode(), SearchViewModel::ContentMode::Browse);
    EXPECT_EQ(field->property("text").toString(), QString());
}

TEST_F(SearchScreenTest, EnterSubmitsAndTheSheetAppliesOnlyOnApply)
{
    FiltersData facets;
    facets.facets.tags = QList<FacetItem> { FacetItem { QStringLiteral("drama"), 4 } };
    // Replaces the fixture's empty reply. It has to be in place before the screen loads so that
    // the sheet has a "drama" chip to offer.
    search->getFiltersCalls.answer(facets);
    search->searchCalls.answer(results(3));
    ASSERT_NE(show(), nullptr);
    qml.typeText(qml.find(QStringLiteral("searchField")), QStringLiteral("one"));
    qml.keyClick(Qt::Key_Return);
    qml.settle();
    // No delay is released in this test, so the one search recorded comes from the Return key and
    // does not wait for the suggestion delay.
    ASSERT_EQ(search->searchCalls.count(), 1);
    EXPECT_EQ(qml.find(QStringLiteral("resultCount"))->property("text").toString(), QStringLiteral("3 results"));

    qml.click(qml.find(QStringLiteral("filterButton")));
    // The sheet slides in: wait until the chip has arrived inside the window.
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* chip = findInWindow(QStringLiteral("sheet_chip_tags_drama"));
        return chip && QmlTestHarness::sceneRect(chip).bottom() < 844
            && QmlTestHarness::sceneRect(findInWindow(QStringLiteral("filtersApply"))).top() >= 0;
    }, 5000));
    qml.settle();
    qml.click(findInWindow(QStringLiteral("sheet_chip_tags_drama")));
    EXPECT_TRUE(viewModel.pendingFilters().tags.isEmpty()); // only the sheet's draft changed
    qml.settle();
    qml.click(findInWindow(QStringLiteral("filtersApply")));
    qml.settle();
    // One search from Return and one from Apply: the tap on the chip in between must not add any.
    ASSERT_EQ(search->searchCalls.count(), 2);
    EXPECT_EQ(std::get<1>(search->searchCalls.lastArguments()).tags, QList<QString> { QStringLiteral("drama") });
    EXPECT_TRUE(viewModel.hasNonDefaultFilters());
}

TEST_F(SearchScreenTest, WideWindowPutsThePendingFiltersBesideTheResults)
{
    FiltersData facets;
    facets.facets.tags = QList<FacetItem> { FacetItem { QStringLiteral("drama"), 4 } };
    search->getFiltersCalls.answer(facets);
    search->searchCalls.answer(results(2));
    // Wide size and regular width class together; this is what swaps the filter button for the
    // side panel.
    ASSERT_NE(show({ 1180, 820 }, true), nullptr);
    qml.typeText(qml.find(QStringLiteral("searchField")), QStringLiteral("one"));
    qml.keyClick(Qt::Key_Return);
    qml.settle();
    EXPECT_FALSE(shown("filterButton"));
    QQuickItem* apply = qml.find(QStringLiteral("panelApply"));
    ASSERT_NE(apply, nullptr);
    // Disabled at first, as the pending filters still equal the applied ones. The chip below
    // changes the pending set itself, with no draft in between, and so enables the button.
    EXPECT_FALSE(apply->isEnabled());
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("panel_chip_tags_drama")) != nullptr; }));
    qml.click(qml.find(QStringLiteral("panel_chip_tags_drama")));
    EXPECT_EQ(viewModel.pendingFilters().tags, QList<QString> { QStringLiteral("drama") });
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(search->searchCalls.count(), 1); // nothing searched until Apply
    qml.click(apply);
    qml.settle();
    EXPECT_EQ(search->searchCalls.count(), 2);
}

// The sheet's sort and "Completed" cards stand out from the sheet they lie on in both themes (in
// dark mode the sheet is raised to the grouped grey, the cards' own grey once).
class SearchSheetCardsTest : public SearchScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The colours are one shared object, so the theme is set before the test body loads the
        // screen and put back to light in TearDown(). Otherwise the dark run would carry over into
        // later tests.
        MorviColors::instance()->setThemeMode(GetParam() ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
    }
    void TearDown() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }
};

TEST_P(SearchSheetCardsTest, CardsStandOutFromTheSheet)
{
    search->searchCalls.answer(results(3));
    ASSERT_NE(show(), nullptr);
    qml.typeText(qml.find(QStringLiteral("searchField")), QStringLiteral("one"));
    qml.keyClick(Qt::Key_Return);
    qml.settle();
    qml.click(qml.find(QStringLiteral("filterButton")));
    // Both cards are read from a picture of the window, so the wait lasts until the lower one is
    // fully inside. A point outside the image has no valid colour to compare.
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* apply = findInWindow(QStringLiteral("filtersApply"));
        return apply && QmlTestHarness::sceneRect(apply).top() >= 0
            && QmlTestHarness::sceneRect(findInWindow(QStringLiteral("sheet_completedCard"))).bottom() < 844;
    }, 5000));
    qml.settle();
    const QImage picture = qml.window()->grabWindow();
    // Item positions are in window units, but the picture may have more pixels on a high-density
    // display. A 780 pixel wide picture of the 390 wide window gives 2, so a point 8 units in is
    // read 16 pixels in.
    const qreal scale = picture.width() / qreal(qml.window()->width());
    const auto pixel = [&](QPointF at) { return picture.pixelColor((at * scale).toPoint()); };
    for (const char* name : { "sheet_sortCard", "sheet_completedCard" }) {
        const QRectF card = QmlTestHarness::sceneRect(findInWindow(QString::fromLatin1(name)));
        ASSERT_FALSE(card.isEmpty()) << name;
        // Inside the card's padding, and the sheet's own ground beside it, in its margin.
        const QColor inside = pixel(card.topLeft() + QPointF(8, card.height() / 2));
        // The two samples lie 8 units either side of the card's left edge at the same height, so
        // they compare the card's fill with the sheet right next to it.
        const QColor beside = pixel(QPointF(card.left() - 8, card.center().y()));
        EXPECT_GE(MorviColors::contrastRatio(inside, beside), 1.1)
            << name << ": card " << inside.name().toStdString() << " on sheet " << beside.name().toStdString();
    }
}

// Bool() runs the suite with false and then true. SetUp() takes true as dark, and the name
// function must match that for the test names to tell the truth.
INSTANTIATE_TEST_SUITE_P(BothThemes, SearchSheetCardsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// The results line up under the header: each card's cover starts where the title does.
TEST_F(SearchScreenTest, ResultsStartAtTheHeadersEdge)
{
    search->searchCalls.answer(results(2));
    ASSERT_NE(show(), nullptr);
    qml.typeText(qml.find(QStringLiteral("searchField")), QStringLiteral("one"));
    qml.keyClick(Qt::Key_Return);
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("result_c0")) != nullptr; }));
    qml.settle();
    // Every row has its own "resultCover", so the lookup starts from the first row instead of the
    // whole screen.
    QQuickItem* cover = qml.find(QStringLiteral("result_c0"))->findChild<QQuickItem*>(QStringLiteral("resultCover"));
    ASSERT_TRUE(cover);
    // Cover and title have different parents, so their own x values cannot be compared; both are
    // turned into scene positions first. Half a unit is left for rounding.
    EXPECT_NEAR(QmlTestHarness::sceneRect(cover).left(), QmlTestHarness::sceneRect(qml.find(QStringLiteral("searchTitle"))).left(), 0.5);
}

// The pieces a text layout keeps whole, trailing spaces dropped (they hang past a line's end).
static QStringList lineBreakUnits(const QString& text)
{
    QStringList units;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        units.append(text.mid(start, finder.position() - start).trimmed());
        start = finder.position();
    }
    return units;
}

// A category's name is never split inside a word: a word too long for its tile makes the label
// smaller, and what still does not fit in two lines is elided. A line may end where a line can
// end: between words, after a hyphen ("Post-" / "apocalyptic"), between two Han characters. A
// word too long even at the smallest size leaves the label one elided line; nothing runs past
// the label's edge.
TEST(CategoryTiles, LabelsBreakOnlyBetweenWordsInBothLayouts)
{
    const QStringList names { QStringLiteral("Adventure"), QStringLiteral("Psychological"),
        QStringLiteral("Post-apocalyptic Science Fiction Adventure"), QStringLiteral("超能力战斗"),
        QStringLiteral("Slice of Life"), QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis tales") };
    // Taken by position: the overlong name must stay last in the list. It is also "category_k5",
    // the tile the test waits for.
    const QString tooLongEvenAtTheSmallestSize = names.last();
    for (const int columns : { 3, 2 }) {
        SCOPED_TRACE(columns);
        auto categories = std::make_shared<FakeCategoryService>();
        CategoriesListData page;
        for (int i = 0; i < names.size(); ++i)
            page.categories.append(Category { QStringLiteral("k%1").arg(i), names.at(i), {}, {}, {}, {} });
        categories->listCategoriesCalls.answer(page);
        CategoryGridModel grid { categories };
        // Declared after the model, so each pass destroys the window before the grid it is bound
        // to.
        QmlTestHarness qml;
        ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Search\nCategoryGridView {}"),
            columns == 3 ? QSize(390, 844) : QSize(560, 800),
            { { QStringLiteral("grid"), QVariant::fromValue(&grid) }, { QStringLiteral("minimumColumns"), columns } }));
        // The view is loaded without the search screen around it, so the test itself reports the
        // appearance that starts the load.
        grid.appeared();
        ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("category_k5")) != nullptr; }));
        qml.settle();
        for (int i = 0; i < names.size(); ++i) {
            QQuickItem* tile = qml.find(QStringLiteral("category_k%1").arg(i));
            QQuickItem* label = nullptr;
            for (QQuickItem* item : tile->findChildren<QQuickItem*>())
                if (item->objectName() == QLatin1String("categoryLabel"))
                    label = item;
            ASSERT_TRUE(label) << names.at(i).toStdString();
            QFont shown = label->property("font").value<QFont>();
            // The font property holds the size that was asked for, while fontInfo tells the one in
            // use after the label has shrunk to fit. Measuring at the requested size would make
            // words look wider than they are drawn.
            shown.setPixelSize(label->property("fontInfo").toMap().value(QStringLiteral("pixelSize")).toInt());
            const QFontMetricsF metrics(shown);
            EXPECT_LE(label->property("contentWidth").toReal(), label->width() + 0.5) << names.at(i).toStdString();
            // This word fits at no permitted size, so the per-word check below cannot hold for it.
            // Instead it must be at the smallest size, on one line and elided.
            if (names.at(i) == tooLongEvenAtTheSmallestSize) {
                EXPECT_EQ(shown.pixelSize(), label->property("minimumPixelSize").toInt());
                EXPECT_EQ(label->property("lineCount").toInt(), 1);
                EXPECT_TRUE(label->property("truncated").toBool());
                continue;
            }
            // Qt Quick's wrap modes share their values with QTextOption. WordWrap breaks only at
            // line break positions; a mode that may wrap anywhere could split a word and still
            // pass the width checks.
            EXPECT_EQ(label->property("wrapMode").toInt(), int(QTextOption::WordWrap));
            // If every unbreakable piece is no wider than the label at the size drawn, no word has
            // to be split. Half a unit allows for rounding.
            for (const QString& word : lineBreakUnits(names.at(i)))
                EXPECT_LE(metrics.horizontalAdvance(word), label->width() + 0.5)
                    << word.toStdString() << " fits its tile whole at " << shown.pixelSize() << " px";
            EXPECT_LE(label->property("lineCount").toInt(), 2);
        }
    }
}

// A tile whose picture has not come (still loading, or none at all) keeps its whole shape on the
// page in both themes: its top stands out from the ground beside it, not only its shaded foot.
TEST(CategoryTiles, ATileWithoutItsPictureKeepsItsShapeInBothThemes)
{
    // A failed ASSERT leaves the test function early, so the shared theme is restored by a guard
    // rather than by a last statement.
    const auto restore = qScopeGuard([] { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); });
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        MorviColors::instance()->setThemeMode(dark ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
        auto categories = std::make_shared<FakeCategoryService>();
        CategoriesListData page;
        // Only the id and title are filled in, so the tile has no picture to show. It is also the
        // only category, which leaves the place beside it free for sampling the page.
        page.categories.append(Category { QStringLiteral("k0"), QStringLiteral("Action"), {}, {}, {}, {} });
        categories->listCategoriesCalls.answer(page);
        CategoryGridModel grid { categories };
        QmlTestHarness qml;
        // The view is placed on a rectangle in the theme's background colour, so that the ground
        // beside the tile is the page's own. The model goes in through a property of that
        // rectangle, since initial properties reach only the root item.
        ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nimport MorviComic.Search\n"
                                            "Rectangle { id: page; property CategoryGridModel gridModel; color: MorviColors.background\n"
                                            "  CategoryGridView { anchors.fill: parent; grid: page.gridModel } }"),
                             QSize(390, 844), { { QStringLiteral("gridModel"), QVariant::fromValue(&grid) } }));
        grid.appeared();
        ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("category_k0")) != nullptr; }));
        qml.settle();
        const QRectF tile = QmlTestHarness::sceneRect(qml.find(QStringLiteral("category_k0")));
        const QImage picture = qml.grab();
        const qreal scale = picture.width() / qreal(qml.window()->width());
        const auto pixel = [&](QPointF at) { return picture.pixelColor((at * scale).toPoint()); };
        const QColor top = pixel(QPointF(tile.center().x(), tile.top() + 12));
        // Half a tile's width past the right edge, at the same height as the first sample: with
        // one category this is bare page, where a second tile would otherwise stand.
        const QColor beside = pixel(QPointF(tile.right() + tile.width() / 2, tile.top() + 12));
        EXPECT_GE(MorviColors::contrastRatio(top, beside), 1.1)
            << "tile " << top.name().toStdString() << " on the page " << beside.name().toStdString();
    }
}

// However wide the pane, a category tile stays a tile: a wider pane gets more columns, never
// bigger pictures, up to the readable width; a narrow one keeps the columns it is given.
TEST(CategoryTiles, AWidePaneAddsColumnsInsteadOfGrowingTheTiles)
{
    // A phone, a medium pane and a very wide one. The column number is a minimum, so the wider
    // panes may show more than their 2.
    const struct {
        QSize pane;
        int minimumColumns;
    } cases[] = { { { 390, 844 }, 3 }, { { 860, 820 }, 2 }, { { 1600, 1080 }, 2 } };
    CategoriesListData page;
    // There must be enough tiles to fill the first row even on the widest pane, because the checks
    // below measure that row from edge to edge. Twelve at the largest permitted size, about 180,
    // come to 2160, more than the 1600 of the pane.
    for (int i = 0; i < 12; ++i)
        page.categories.append(Category { QStringLiteral("k%1").arg(i), QStringLiteral("Category %1").arg(i), {}, {}, {}, {} });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane.width());
        auto categories = std::make_shared<FakeCategoryService>();
        categories->listCategoriesCalls.answer(page);
        CategoryGridModel grid { categories };
        QmlTestHarness qml;
        ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Search\nCategoryGridView {}"), c.pane,
            { { QStringLiteral("grid"), QVariant::fromValue(&grid) }, { QStringLiteral("minimumColumns"), c.minimumColumns } }));
        grid.appeared();
        ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("category_k11")) != nullptr; }));
        qml.settle();
        QQuickItem* first = qml.find(QStringLiteral("category_k0"));
        QQuickItem* second = qml.find(QStringLiteral("category_k1"));
        // The upper limit is 180 with half a unit for rounding. A wide row can only be filled
        // within it by adding columns.
        EXPECT_LE(first->width(), 180.5);
        EXPECT_DOUBLE_EQ(first->width(), first->height());
        // Tiles level with the first make up its row. As they are laid out row by row, index
        // perRow - 1 is the last of them, and uniting its rectangle with the first one's spans the
        // whole row, gaps included.
        int perRow = 0;
        for (int i = 0; i < 12; ++i)
            perRow += qml.find(QStringLiteral("category_k%1").arg(i))->y() == first->y() ? 1 : 0;
        EXPECT_GE(perRow, c.minimumColumns);
        const QRectF row = QmlTestHarness::sceneRect(first).united(QmlTestHarness::sceneRect(qml.find(QStringLiteral("category_k%1").arg(perRow - 1))));
        // The page's margins on a phone, the readable column (where the search field stands)
        // on a wide pane.
        const qreal inset = MorviLayout::readableInset(c.pane.width());
        EXPECT_NEAR(row.left(), inset, 0.5) << "the grid starts at the readable column's edge";
        EXPECT_NEAR(row.right(), c.pane.width() - inset, 0.5) << "and fills the readable column";
        // On the phone this is 390 - 32 = 358, which is an inset of 16 on each side. Once the pane
        // less 32 exceeds the readable width, that width is the limit and the insets grow instead.
        EXPECT_NEAR(row.width(), std::min<qreal>(c.pane.width() - 32, MorviLayout::readableWidth), 0.5);
        EXPECT_EQ(second->y(), first->y());
    }
}
