// The readers' geometry as plain functions, and the two list models' row rules.

#include "MorviUI/ImageDecoder.h"
#include "Morvi_Comic/Reader/ReaderLayout.h"
#include "Morvi_Comic/Reader/ReaderPagesModel.h"
#include "Morvi_Comic/Reader/ReaderTabsModel.h"
#include "ReaderTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace morvi;
using namespace morvi::test;

namespace {

TEST(ReaderLayout, RowHeightFollowsThePageOrTheFallback)
{
    struct Case {
        const char* name;
        std::optional<qint64> width;
        std::optional<qint64> height;
        double rowHeightOnScreenWideRow;
    };
    const double screen = 390;
    for (const Case& c : {
             Case { "800 × 1200", 800, 1200, 585 },
             Case { "no width", std::nullopt, 1200, 500 },
             Case { "no height", 800, std::nullopt, 500 },
             Case { "width 0", 0, 1200, 500 },
             Case { "height 0", 800, 0, 0 },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(screen * reader::pageAspectRatio(c.width, c.height, screen), c.rowHeightOnScreenWideRow);
    }
    EXPECT_DOUBLE_EQ(reader::pageAspectRatio(std::nullopt, std::nullopt, 0), 500) << "a screen of no width counts as 1";
}

TEST(ReaderLayout, PageInViewIsTheRowWhoseMiddleIsNearestTheReferenceLine)
{
    EXPECT_DOUBLE_EQ(reader::referenceLine(1000, 800, 2), 700);
    EXPECT_DOUBLE_EQ(reader::referenceLine(1000, 800, 0.5), 1400) << "below zoom 1 the offset is not scaled";

    const std::vector<double> tops { 0, 100, 300 };
    const std::vector<double> heights { 100, 200, 100 };
    struct Case {
        double line;
        int row;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 120, 0 }, Case { 150, 1 }, Case { 125, 0 }, Case { 275, 1 }, Case { 300, 2 }, Case { 5000, 2 } }) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(reader::rowNearestTo(tops, heights, c.line), c.row); // 125 and 275 are ties: the lower row
    }
    EXPECT_EQ(reader::rowNearestTo({}, {}, 10), -1);
}

TEST(ReaderLayout, ScrollingToAPageStaysInsideTheContent)
{
    const std::vector<double> tops { 0, 500, 1000, 1500 };
    struct Case {
        const char* name;
        int row;
        double zoom;
        double contentHeight;
        std::optional<double> offset;
    };
    for (const Case& c : {
             Case { "row 1 at zoom 1", 1, 1, 2000, 500 },
             Case { "row 1 at zoom 2", 1, 2, 4000, 1000 },
             Case { "last row of a short strip", 3, 1, 2000, 1200 },
             Case { "content shorter than the view", 2, 1, 600, 0 },
             Case { "beyond the rows", 4, 1, 2000, std::nullopt },
             Case { "negative", -1, 1, 2000, std::nullopt },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reader::scrollOffsetForRow(tops, c.row, c.zoom, c.contentHeight, 800), c.offset);
    }
}

TEST(ReaderLayout, DoubleTapZoomsAroundThePoint)
{
    const QSizeF view(400, 800);
    const QRectF content(0, 0, 400, 3000);
    struct Case {
        const char* name;
        QPointF point;
        double maxScale;
        bool keepInside;
        QRectF rect;
    };
    for (const Case& c : {
             Case { "middle, 2.5×", { 200, 1000 }, 4, true, { 120, 840, 160, 320 } },
             Case { "top-left corner, kept inside", { 10, 10 }, 4, true, { 0, 0, 160, 320 } },
             Case { "bottom-right corner, kept inside", { 395, 2990 }, 4, true, { 240, 2680, 160, 320 } },
             Case { "corner of a single page, not kept inside", { 10, 10 }, 4, false, { -70, -150, 160, 320 } },
             Case { "maximum 2×", { 200, 400 }, 2, false, { 100, 200, 200, 400 } },
             Case { "maximum below 1 counts as 1", { 200, 400 }, 0.5, false, { 0, 0, 400, 800 } },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reader::doubleTapZoomRect(c.point, view, c.maxScale, c.keepInside ? std::optional(content) : std::nullopt), c.rect);
    }
}

TEST(ReaderLayout, PagerFitsThePageAndMapsTabs)
{
    EXPECT_EQ(reader::fittedPageSize(1.5, { 400, 800 }), QSizeF(400, 600));
    EXPECT_EQ(reader::fittedPageSize(4, { 400, 800 }), QSizeF(200, 800));
    EXPECT_EQ(reader::fittedPageSize(0, { 400, 0 }), QSizeF(100, 1)) << "ratio at least 0.01, sides at least 1";

    EXPECT_EQ(reader::tabCount(25, true, true), 27);
    EXPECT_EQ(reader::tabCount(0, false, false), 0);
    EXPECT_EQ(reader::pageIndexForTab(0, 25, true), std::nullopt) << "the start ad";
    EXPECT_EQ(reader::pageIndexForTab(1, 25, true), 0);
    EXPECT_EQ(reader::pageIndexForTab(25, 25, true), 24);
    EXPECT_EQ(reader::pageIndexForTab(26, 25, true), std::nullopt) << "the end ad";
    EXPECT_EQ(reader::pageIndexForTab(0, 25, false), 0);
    EXPECT_EQ(reader::tabForPage(30, true), 31);

    struct Edge {
        bool leading;
        bool rightToLeft;
        int step;
    };
    for (const Edge& e : { Edge { true, false, -1 }, Edge { false, false, 1 }, Edge { true, true, 1 }, Edge { false, true, -1 } }) {
        SCOPED_TRACE(testing::Message() << (e.leading ? "leading" : "trailing") << (e.rightToLeft ? " right to left" : " left to right"));
        EXPECT_EQ(reader::edgeStep(e.leading, e.rightToLeft), e.step);
    }
    struct Tap {
        double x;
        bool rightToLeft;
        int step;
    };
    for (const Tap& t : { Tap { 0, false, -1 }, Tap { 99.9, false, -1 }, Tap { 100, false, 0 }, Tap { 300, false, 0 },
             Tap { 300.1, false, 1 }, Tap { 399, false, 1 }, Tap { 20, true, 1 }, Tap { 390, true, -1 }, Tap { 200, true, 0 } }) {
        SCOPED_TRACE(testing::Message() << "tap at " << t.x << (t.rightToLeft ? " right to left" : " left to right"));
        EXPECT_EQ(reader::edgeTapStep(t.x, 400, t.rightToLeft), t.step);
    }
    EXPECT_FALSE(reader::isInEdgeStrip(0, 400, 0)) << "no strips";
    EXPECT_TRUE(reader::isInEdgeStrip(-30, 400, 0.1)) << "left of the frame";
    EXPECT_EQ(reader::steppedTab(0, -1, 5), std::nullopt);
    EXPECT_EQ(reader::steppedTab(4, 1, 5), std::nullopt) << "no wrap-around";
    EXPECT_EQ(reader::steppedTab(0, 1, 5), 1);
    EXPECT_EQ(reader::steppedTab(0, 1, 0), std::nullopt);
}

// A page is drawn no wider than its pixels on the screen, in the strip and in the pager, keeping
// its proportions; a page of unknown width takes the whole space.
TEST(ReaderLayout, APageIsNeverDrawnWiderThanItsPixels)
{
    struct Case {
        const char* name;
        std::optional<qint64> pixels;
        double space;
        double devicePixelRatio;
        double drawn;
    };
    for (const Case& c : {
             Case { "narrow window", 900, 390, 1, 390 },
             Case { "wide window", 900, 1920, 1, 900 },
             Case { "wide window, dense screen", 900, 1920, 2, 450 },
             Case { "unknown width", std::nullopt, 1920, 1, 1920 },
             Case { "width 0", 0, 1920, 1, 1920 },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(reader::pageDrawWidth(c.pixels, c.space, c.devicePixelRatio), c.drawn);
    }
    EXPECT_EQ(reader::pagerPageSize(900, 1280.0 / 900, { 1920, 1080 }, 1), QSizeF(1080 * 900.0 / 1280, 1080)) << "the height binds first";
    EXPECT_EQ(reader::pagerPageSize(900, 0.5, { 1920, 1080 }, 1), QSizeF(900, 450)) << "then its pixels";
    EXPECT_EQ(reader::pagerPageSize(900, 1.5, { 400, 800 }, 1), QSizeF(400, 600));

    // The strip's rows: each page at its width, centred by the view; heights by that width.
    ReaderPagesModel pages;
    QList<ComicPage> list = makePages(0, 2);
    list[1].width = 1600;
    list[1].height = 800;
    pages.setPages(list);
    ReaderStripLayout layout;
    layout.setPages(&pages);
    layout.setScreenWidth(1920);
    layout.setRowWidth(1920);
    EXPECT_DOUBLE_EQ(layout.drawnWidth(0), 800);
    EXPECT_DOUBLE_EQ(layout.rowHeight(0), 1200);
    EXPECT_DOUBLE_EQ(layout.drawnWidth(1), 1600);
    EXPECT_DOUBLE_EQ(layout.rowTop(1), 1200) << "edge to edge";
    layout.setDevicePixelRatio(2);
    EXPECT_DOUBLE_EQ(layout.drawnWidth(0), 400);
    EXPECT_DOUBLE_EQ(layout.pagesHeight(), 600 + 400);
}

// Pages meet edge to edge on the screen's pixels: a row is as many whole device pixels tall as
// its picture is decoded at its width, every row starts on the pixel where the one above ends,
// and the picture is decoded for exactly that width (so nothing shrinks it into a gap).
TEST(ReaderLayout, StripRowsAreWholeDevicePixelsAsTallAsTheirDecodedPictures)
{
    struct Case {
        const char* name;
        qint64 width;
        qint64 height;
        double space;
        double devicePixelRatio;
        QSize pixels;
    };
    for (const Case& c : {
             Case { "phone, width where doubles round past the box", 543, 1200, 390, 1, { 390, 862 } },
             Case { "phone, height rounded up", 900, 1283, 390, 1, { 390, 556 } },
             Case { "tablet, pixels of its own", 900, 1283, 1180, 1, { 900, 1283 } },
             Case { "fractional ratio", 900, 1283, 390, 1.5, { 585, 834 } },
             Case { "fractional width", 900, 1283, 390.5, 1, { 390, 556 } },
         }) {
        SCOPED_TRACE(c.name);
        const QSize pixels = reader::stripRowPixels(c.width, c.height, c.space, c.space, c.devicePixelRatio);
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_EQ(decodeSizeFor(QSize(int(c.width), int(c.height)), QSize(pixels.width(), 0)), pixels) << "decoded as laid out";

        ReaderPagesModel pages;
        QList<ComicPage> list = makePages(0, 3);
        for (ComicPage& page : list) {
            page.width = c.width;
            page.height = c.height;
        }
        pages.setPages(list);
        ReaderStripLayout layout;
        layout.setPages(&pages);
        layout.setDevicePixelRatio(c.devicePixelRatio);
        layout.setScreenWidth(c.space);
        layout.setRowWidth(c.space);
        for (int row = 0; row < 3; ++row) {
            EXPECT_DOUBLE_EQ(layout.rowHeight(row) * c.devicePixelRatio, pixels.height());
            EXPECT_DOUBLE_EQ(layout.drawnWidth(row) * c.devicePixelRatio, pixels.width());
            EXPECT_DOUBLE_EQ(layout.rowTop(row) * c.devicePixelRatio, double(row * pixels.height())) << "row " << row;
            const double left = layout.rowLeft(row) * c.devicePixelRatio;
            EXPECT_DOUBLE_EQ(left, std::round(left)) << "on a whole pixel across";
            EXPECT_EQ(layout.decodeSize(row), QSize(pixels.width(), 0));
        }
        // Scrolled by whole points, the rows move by what puts them on whole pixels again.
        for (const qreal y : { 0.0, 547.0, 4923.0, 4923.5 }) {
            layout.setContentY(y);
            const double top = (y - layout.pixelShift()) * c.devicePixelRatio;
            EXPECT_NEAR(top, std::round(top), 1e-9) << "at " << y;
            EXPECT_LT(std::abs(layout.pixelShift()), 1.0);
        }
    }
    // A page of unknown size keeps its fallback height, in whole pixels, and is decoded into its box.
    EXPECT_EQ(reader::stripRowPixels(std::nullopt, std::nullopt, 390, 390, 1.5), QSize(585, 750));
    EXPECT_EQ(reader::stripRowPixels(900, 1283, 0, 0, 1), QSize()) << "no width yet";
}

TEST(ReaderPagesModel, AppendsWhenTheNewIdsExtendTheShownOnesAndRebuildsOtherwise)
{
    const QStringList shown { "a", "b", "c" };
    struct Case {
        const char* name;
        QStringList ids;
        ReaderPagesModel::Change change;
    };
    for (const Case& c : {
             Case { "same", { "a", "b", "c" }, ReaderPagesModel::Change::Unchanged },
             Case { "longer", { "a", "b", "c", "d" }, ReaderPagesModel::Change::Append },
             Case { "reordered", { "b", "a", "c", "d" }, ReaderPagesModel::Change::Rebuild },
             Case { "shorter", { "a", "b" }, ReaderPagesModel::Change::Rebuild },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReaderPagesModel::changeBetween(shown, c.ids), c.change);
    }

    ReaderPagesModel model;
    model.setPages(makePages(0, 3));
    ReaderTabsModel tabs;
    tabs.setPages(&model);
    tabs.setHasStartAd(true);
    tabs.setHasEndAd(true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy tabInserts(&tabs, &QAbstractItemModel::rowsInserted);
    model.setPages(makePages(0, 5));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(tabInserts.count(), 1);
    EXPECT_EQ(tabInserts.at(0).at(1).toInt(), 4) << "new pages go in before the end ad";
    EXPECT_EQ(tabs.rowCount(), 7);
    EXPECT_EQ(tabs.index(6).data(ReaderTabsModel::KindRole).toString(), QStringLiteral("endAd"));
    EXPECT_EQ(tabs.index(5).data(ReaderTabsModel::PageIdRole).toString(), QStringLiteral("p4"));
    model.setPages(makePages(1, 5));
    EXPECT_EQ(resets.count(), 1);
}

// Bound to the strip's scroll, the layout follows it by itself: the rows near the view, the page
// in view and whether the leading block (the start ad) or what follows the pages (the end ad) is
// in the viewport; each is announced only when it changes, not on every scrolled pixel.
TEST(ReaderStripLayout, FollowsTheBoundViewAndAnnouncesOnlyChanges)
{
    ReaderPagesModel pages;
    pages.setPages(makePages(0, 20)); // rows of 585 at 390 wide: 11700 below a leading block of 100
    ReaderStripLayout layout;
    layout.setPages(&pages);
    layout.setRowWidth(390);
    layout.setScreenWidth(390);
    layout.setLeadingHeight(100);
    layout.setKeepBehind(1);
    layout.setKeepAhead(3);
    layout.setViewportHeight(844);
    QSignalSpy pageChanges(&layout, &ReaderStripLayout::pageInViewChanged);
    QSignalSpy edgeChanges(&layout, &ReaderStripLayout::edgesInViewChanged);

    struct Step {
        const char* name;
        qreal contentY;
        int page;
        bool leading;
        bool trailing;
        int nearFirst;
        int nearLast;
        int pageChanges;
        int edgeChanges;
    };
    for (const Step& step : {
             Step { "top: the start ad in view", 0, 0, true, false, 0, 5, 0, 0 },
             Step { "a pixel down: nothing announced", 1, 0, true, false, 0, 5, 0, 0 },
             Step { "past the start ad", 100, 0, false, false, 0, 5, 0, 1 },
             Step { "page 5 at the middle line", 100 + 585 * 5, 5, false, false, 3, 10, 1, 0 },
             Step { "a little further, same page", 100 + 585 * 5 + 10, 5, false, false, 3, 10, 0, 0 },
             Step { "the end ad in view", 11000, 19, false, true, 17, 19, 1, 1 },
             Step { "back up: more above", 100 + 585 * 10, 10, false, false, 5, 12, 1, 1 },
         }) {
        SCOPED_TRACE(step.name);
        pageChanges.clear();
        edgeChanges.clear();
        layout.setContentY(step.contentY);
        EXPECT_EQ(layout.pageInView(), step.page);
        EXPECT_EQ(layout.leadingInView(), step.leading);
        EXPECT_EQ(layout.trailingInView(), step.trailing);
        EXPECT_EQ(layout.nearFirst(), step.nearFirst);
        EXPECT_EQ(layout.nearLast(), step.nearLast);
        EXPECT_EQ(pageChanges.count(), step.pageChanges);
        EXPECT_EQ(edgeChanges.count(), step.edgeChanges);
    }
    // Zoomed in twice on page 5: half as much strip in view, kept ahead and behind.
    layout.setZoom(2);
    layout.setContentY(2 * (100 + 585 * 5));
    EXPECT_EQ(layout.pageInView(), 5);
    EXPECT_EQ(layout.nearFirst(), 4);
    EXPECT_EQ(layout.nearLast(), 7);
    // Pages replaced under the view: the page in view is what the new rows put there.
    pages.setPages(makePages(0, 3));
    EXPECT_EQ(layout.pageInView(), 2);
}

// The place being read is a page and a place within it, not an offset: another width, viewport,
// pixel ratio or start ad keeps the same page at the middle line, as far down it as before. Until
// the event loop turns without a change the geometry is settling: the page in view does not move
// and a move of the view (its clamping to content still changing) is not taken as the reader's;
// once settled, the view is put back on the place once more.
TEST(ReaderStripLayout, AChangeOfGeometryKeepsThePageAndThePlaceRead)
{
    struct Change {
        const char* name;
        std::function<void(ReaderStripLayout&)> apply;
    };
    const Change changes[] = {
        { "1180 → 390", [](ReaderStripLayout& l) { l.setRowWidth(390); l.setScreenWidth(390); l.setViewportHeight(844); } },
        { "a taller viewport", [](ReaderStripLayout& l) { l.setViewportHeight(1080); } },
        { "pixel ratio 2", [](ReaderStripLayout& l) { l.setDevicePixelRatio(2); } },
        { "a taller start ad", [](ReaderStripLayout& l) { l.setLeadingHeight(600); } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ReaderPagesModel pages;
        pages.setPages(makePages(0, 60)); // 800 × 1200 pixels
        ReaderStripLayout layout;
        layout.setPages(&pages);
        layout.setRowWidth(1180);
        layout.setScreenWidth(1180);
        layout.setLeadingHeight(300);
        layout.setViewportHeight(820);
        // Page 36 at the middle line, a third of the way down.
        layout.setContentY(layout.rowTop(36) + layout.rowHeight(36) / 3 - 410);
        ASSERT_EQ(layout.pageInView(), 36);
        QSignalSpy kept(&layout, &ReaderStripLayout::placeKept);
        QSignalSpy pageChanges(&layout, &ReaderStripLayout::pageInViewChanged);

        change.apply(layout);
        ASSERT_FALSE(kept.isEmpty());
        const qreal y = kept.last().at(0).toReal();
        EXPECT_EQ(layout.contentY(), y);
        const auto shareAtMiddle = [&] { return (layout.contentY() + layout.viewportHeight() / 2 - layout.rowTop(36)) / layout.rowHeight(36); };
        EXPECT_NEAR(shareAtMiddle(), 1.0 / 3, 1e-9);
        EXPECT_EQ(layout.pageInView(), 36);
        EXPECT_TRUE(layout.isSettling());

        // The view clamps to content that is still changing: not the reader's move.
        layout.setContentY(y / 2);
        EXPECT_EQ(layout.pageInView(), 36) << "a page seen while settling";
        QCoreApplication::processEvents();
        EXPECT_FALSE(layout.isSettling());
        EXPECT_EQ(kept.last().at(0).toReal(), y) << "put back on the place once settled";
        EXPECT_EQ(layout.contentY(), y);
        EXPECT_EQ(layout.pageInView(), 36);
        EXPECT_EQ(pageChanges.count(), 0);

        // Settled, a move is the reader's again.
        layout.setContentY(layout.rowTop(40));
        EXPECT_EQ(layout.pageInView(), 40);
    }
}

// A strip moving fast makes its rows as far ahead as it moves in the lead time (at most
// mostAhead viewports), so a fling's pages are fetched and decoded before they come; at a
// reader's pace, after a pause or over a jump, it keeps keepAhead.
TEST(ReaderStripLayout, ReachesFurtherAheadTheFasterTheStripMoves)
{
    ReaderPagesModel pages;
    pages.setPages(makePages(0, 120)); // rows of 585 at 390 wide
    ReaderStripLayout layout;
    qint64 now = 0;
    layout.setClock([&now] { return now; });
    layout.setPages(&pages);
    layout.setRowWidth(390);
    layout.setScreenWidth(390);
    layout.setLeadMs(300);
    const auto lastRowFor = [](qreal top, qreal ahead) { return int((top + 844 * (1 + ahead)) / 585); };

    struct Step {
        const char* name;
        qint64 every;   // ms between updates
        qreal by;       // points each update moves
        int updates;
        qreal ahead;    // viewports kept ahead after them
    };
    qreal y = 0;
    layout.updateNearRows(y, 844, 1, 1, 3);
    for (const Step& step : {
             Step { "a reader's pace: 40 points a second", 100, 4, 5, 3 },
             Step { "a fast wheel: 300 points a frame", 16, 300, 6, 300.0 / 16 * 300 / 844 },
             Step { "a fling: as far as it goes, no further", 16, 1600, 4, ReaderStripLayout::mostAhead },
             Step { "a pause, then a small step", 400, 10, 1, 3 },
             Step { "a jump of ten screens is no speed", 16, 8440, 1, 3 },
             Step { "fast upwards: ahead is above", 16, -300, 6, 300.0 / 16 * 300 / 844 },
         }) {
        SCOPED_TRACE(step.name);
        for (int i = 0; i < step.updates; ++i) {
            now += step.every;
            y += step.by;
            layout.updateNearRows(y, 844, 1, 1, 3);
        }
        EXPECT_NEAR(layout.keptAhead(), step.ahead, 1e-9);
        if (step.by > 0)
            EXPECT_EQ(layout.nearLast(), std::min(119, lastRowFor(y, step.ahead)));
        else
            EXPECT_EQ(layout.nearFirst(), std::max(0, int((y - 844 * step.ahead) / 585)));
    }
    // Without a lead (the default), speed changes nothing.
    layout.setLeadMs(0);
    now += 16;
    y += 300;
    layout.updateNearRows(y, 844, 1, 1, 3);
    EXPECT_EQ(layout.keptAhead(), 3);
}

// A fling's reach ahead is not given up on a frame that comes late or a short lull in the speed:
// the rows ahead keep their fetches and decodes rather than being dropped and asked for again a
// frame later. It shrinks only once the strip has been slower for the lead time, and at once when
// the strip turns the other way.
TEST(ReaderStripLayout, HoldsAFlingsReachThroughALateFrameOrALull)
{
    ReaderPagesModel pages;
    pages.setPages(makePages(0, 200)); // rows of 585 at 390 wide
    ReaderStripLayout layout;
    qint64 now = 0;
    layout.setClock([&now] { return now; });
    layout.setPages(&pages);
    layout.setRowWidth(390);
    layout.setScreenWidth(390);
    layout.setLeadMs(300);
    const qreal fling = 300.0 / 16 * 300 / 844; // viewports ahead at 300 points a frame
    // Rows made again after being dropped: each one's fetch and decode asked for anew.
    std::set<int> dropped;
    int remade = 0;
    ReaderStripRows& rows = *layout.nearRows();
    QObject::connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            dropped.insert(layout.nearFirst() + row);
    });
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            remade += dropped.count(layout.nearFirst() + row) ? 1 : 0;
    });

    struct Step {
        const char* name;
        qint64 every; // ms between updates
        qreal by;     // points each update moves
        int updates;
        qreal ahead;  // viewports kept ahead after them
        bool keptEveryRow; // no row dropped and made again so far
    };
    qreal y = 0;
    layout.updateNearRows(y, 844, 1, 1, 3);
    for (const Step& step : {
             Step { "a fling at 300 points a frame", 16, 300, 8, fling, true },
             Step { "a frame 150 ms late", 150, 300, 1, fling, true },
             Step { "on at the same pace", 16, 300, 3, fling, true },
             Step { "a lull of 80 ms", 16, 20, 5, fling, true },
             Step { "then a pause of 200 ms, and on", 200, 300, 1, fling, true },
             Step { "slower for longer than the lead", 16, 20, 25, 3, false },
             Step { "a fling again", 16, 300, 8, fling, false },
             Step { "a short pause, then a turn upwards: the reach below goes", 200, -10, 1, 3, false },
         }) {
        SCOPED_TRACE(step.name);
        for (int i = 0; i < step.updates; ++i) {
            now += step.every;
            y += step.by;
            layout.updateNearRows(y, 844, 1, 1, 3);
        }
        EXPECT_NEAR(layout.keptAhead(), step.ahead, 1e-9);
        // Reading down, the reach is below; turned upwards, only keepBehind is.
        const qreal below = step.by > 0 ? step.ahead : 1;
        EXPECT_EQ(layout.nearLast(), int((y + 844 * (1 + below)) / 585));
        if (step.keptEveryRow) {
            EXPECT_EQ(remade, 0) << "a row ahead was dropped and made again";
        }
    }
}

// The strip's rows near the view, followed as a view follows a model: each step of a scroll adds
// and removes only the rows entering and leaving the window; rows in both windows are kept.
TEST(ReaderStripRows, OnlyTheRowsEnteringOrLeavingTheWindowChange)
{
    ReaderPagesModel pages;
    pages.setPages(makePages(0, 20)); // rows of 585 at 390 wide
    ReaderStripLayout layout;
    layout.setPages(&pages);
    layout.setRowWidth(390);
    layout.setScreenWidth(390);
    layout.setLeadingHeight(100);
    ReaderStripRows& rows = *layout.nearRows();

    // A view's items: one serial per made row, in the model's order.
    std::vector<int> items;
    int made = 0;
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            items.insert(items.begin() + row, made++);
    });
    QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        items.erase(items.begin() + first, items.begin() + last + 1);
    });
    QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ADD_FAILURE() << "a reset remakes every row"; });
    std::map<int, int> itemOfPage;

    struct Step {
        const char* name;
        qreal contentY;
        qreal zoom;
        int first;
        int last;
    };
    // Viewport 844, one and a half viewports kept either side (divided by the zoom), whichever way
    // the strip moves.
    for (const Step& step : {
             Step { "top", 0, 1, 0, 3 },
             Step { "a little down: more below", 100 + 585 * 3, 1, 0, 6 },
             Step { "further: some go above", 100 + 585 * 6, 1, 3, 9 },
             Step { "jump: nothing in common", 100 + 585 * 15, 1, 12, 18 },
             Step { "back up a little", 100 + 585 * 13, 1, 10, 16 },
             Step { "zoomed in: fewer rows", 2 * (100 + 585 * 13), 2, 11, 14 },
             Step { "the end", 100 + 585 * 19, 1, 16, 19 },
         }) {
        SCOPED_TRACE(step.name);
        const std::map<int, int> before = itemOfPage;
        layout.updateNearRows(step.contentY, 844, step.zoom, 1.5, 1.5);
        EXPECT_EQ(layout.nearFirst(), step.first);
        EXPECT_EQ(layout.nearLast(), step.last);
        ASSERT_EQ(int(items.size()), rows.rowCount());
        ASSERT_EQ(rows.rowCount(), step.last - step.first + 1);
        itemOfPage.clear();
        for (int row = 0; row < rows.rowCount(); ++row) {
            const int page = rows.index(row).data(ReaderStripRows::PageIndexRole).toInt();
            EXPECT_EQ(page, step.first + row);
            EXPECT_EQ(rows.index(row).data(ReaderStripRows::RowTopRole).toReal(), 585 * page) << "below the leading block";
            EXPECT_EQ(rows.index(row).data(ReaderStripRows::RowHeightRole).toReal(), 585);
            EXPECT_EQ(rows.index(row).data(ReaderStripRows::MediaUrlRole).toString(), QStringLiteral("https://images.test/p%1.jpg").arg(page));
            itemOfPage[page] = items[size_t(row)];
            if (before.count(page)) {
                EXPECT_EQ(itemOfPage[page], before.at(page)) << "page " << page << " was remade";
            }
        }
    }

    // Appended pages leave the rows as they are; the window reaches them on the next update.
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    pages.setPages(makePages(0, 25));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(rows.rowCount(), 4);
    layout.updateNearRows(100 + 585 * 19, 844, 1, 1.5, 1.5);
    EXPECT_EQ(layout.nearLast(), 22);

    // Another width moves and resizes the rows in place.
    QSignalSpy moved(&rows, &QAbstractItemModel::dataChanged);
    layout.setRowWidth(780);
    EXPECT_GE(moved.count(), 1);
    EXPECT_EQ(rows.index(0).data(ReaderStripRows::RowTopRole).toReal(), 1170 * layout.nearFirst());
    EXPECT_EQ(rows.index(0).data(ReaderStripRows::RowHeightRole).toReal(), 1170);

    // Other pages: no row is kept.
    pages.setPages(makePages(0, 25, QStringLiteral("x")));
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_TRUE(items.empty());
    layout.updateNearRows(0, 844, 1, 1.5, 1.5);
    EXPECT_EQ(rows.index(0).data(ReaderStripRows::MediaUrlRole).toString(), QStringLiteral("https://images.test/x0.jpg"));
}

// The window reaches further the way the reader goes, so that what comes next is decoded before it
// is in view; the rows know whether they are in view (a picture arriving then fades in) and load
// in view first, then ahead nearest first, then behind.
TEST(ReaderStripRows, TheWindowLeansTheWayOfReading)
{
    ReaderPagesModel pages;
    pages.setPages(makePages(0, 40)); // rows of 585 at 390 wide, below a leading block of 100
    ReaderStripLayout layout;
    layout.setPages(&pages);
    layout.setRowWidth(390);
    layout.setScreenWidth(390);
    layout.setLeadingHeight(100);
    ReaderStripRows& rows = *layout.nearRows();
    const auto rowData = [&](int page, int role) {
        return rows.index(page - layout.nearFirst()).data(role);
    };

    struct Step {
        const char* name;
        qreal contentY;
        int first, last, visibleFirst, visibleLast;
        bool down;
    };
    // Viewport 844: three viewports kept ahead, one behind.
    for (const Step& step : {
             Step { "opened at the top: ahead is down", 0, 0, 5, 0, 1, true },
             Step { "down to page 10", 100 + 585 * 10, 8, 15, 10, 11, true },
             Step { "back up to page 8: ahead is up", 100 + 585 * 8, 3, 10, 8, 9, false },
             Step { "standing still keeps the way", 100 + 585 * 8, 3, 10, 8, 9, false },
         }) {
        SCOPED_TRACE(step.name);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        layout.updateNearRows(step.contentY, 844, 1, 1, 3);
        EXPECT_EQ(layout.nearFirst(), step.first);
        EXPECT_EQ(layout.nearLast(), step.last);
        EXPECT_EQ(layout.visibleFirst(), step.visibleFirst);
        EXPECT_EQ(layout.visibleLast(), step.visibleLast);
        EXPECT_EQ(layout.readingDown(), step.down);
        for (int page = step.first; page <= step.last; ++page) {
            const bool inView = page >= step.visibleFirst && page <= step.visibleLast;
            EXPECT_EQ(rowData(page, ReaderStripRows::InViewRole).toBool(), inView) << "page " << page;
        }
        if (QByteArray(step.name).startsWith("back up")) {
            // Page 10 stays near but leaves the view: its item is told.
            const bool told = std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant>& args) {
                return args.at(2).value<QList<int>>().contains(ReaderStripRows::InViewRole);
            });
            EXPECT_TRUE(told);
        }
    }

    // Reading up from page 8 (pages 8 and 9 in view): in view, then 7, 6, ... 3, then 10.
    std::vector<int> order;
    for (int page = layout.nearFirst(); page <= layout.nearLast(); ++page)
        order.push_back(page);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rowData(a, ReaderStripRows::LoadPriorityRole).toInt() > rowData(b, ReaderStripRows::LoadPriorityRole).toInt();
    });
    EXPECT_EQ(order, (std::vector<int> { 8, 9, 7, 6, 5, 4, 3, 10 }));
}

} // namespace
