// The pager, the reader screen and the launcher offscreen: over gated fakes, and one run against
// the stand-in from the launcher to a saved position.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Reader/ReaderLauncher.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "MorviUI/UrlOpener.h"
#include "ReaderTestSupport.h"
#include "ReaderViewFixture.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStyleHints>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>


using namespace morvi;
using namespace morvi::test;

namespace {

class ReaderScreenTest : public ReaderViewFixture {
protected:
    QQuickItem* loadPager()
    {
        QQuickItem* pager = qml.load(QStringLiteral("import MorviComic.Reader\nHorizontalReaderView { property int taps: 0; onTapped: taps += 1 }"),
            { 400, 800 }, { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
        qml.settle();
        return pager;
    }

    int currentTab() const { return qml.rootObject()->property("currentTab").toInt(); }
};

/// Searches QObject children, child items and popup content alike.
QObject* findDeep(QObject* root, const QString& name)
{
    QList<QObject*> queue { root };
    QSet<QObject*> seen;
    while (!queue.isEmpty()) {
        QObject* object = queue.takeFirst();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        if (object->objectName() == name)
            return object;
        queue.append(object->children());
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems())
                queue.append(child);
        }
        if (auto* content = object->property("contentItem").value<QQuickItem*>())
            queue.append(content);
    }
    return nullptr;
}

Ad pictureAd()
{
    return { QStringLiteral("Sale"), QStringLiteral("https://ads.test/landing"), QStringLiteral("ftp://ads.test/a.jpg") };
}

TEST_F(ReaderScreenTest, PagerTabsWithAndWithoutTheStartAd)
{
    struct Case {
        bool ads;
        int tabs;
    };
    for (const Case& c : { Case { false, 5 }, Case { true, 7 } }) {
        SCOPED_TRACE(c.ads ? "with ads" : "without ads");
        ads->fetchAdCalls.answer(c.ads ? std::optional(pictureAd()) : std::nullopt);
        episodes->getComicPagesCalls.gate();
        open(makeBatch(0, 5), makeContext(QStringLiteral("ep-1"), 5));
        const qsizetype reportsBefore = tracker.trackPageViewedCalls.count();
        QQuickItem* pager = loadPager();
        ASSERT_TRUE(pager);
        EXPECT_EQ(pager->property("tabCount").toInt(), c.tabs);
        EXPECT_EQ(currentTab(), 0);
        // The start ad reports nothing; page 0 as the first tab is the page being read.
        EXPECT_EQ(tracker.trackPageViewedCalls.count() - reportsBefore, c.ads ? 0 : 1);

        QMetaObject::invokeMethod(pager, "step", Q_ARG(QVariant, 1));
        qml.settle();
        EXPECT_EQ(currentTab(), 1);
        EXPECT_EQ(viewModel->currentPageIndex(), c.ads ? 0 : 1);
        QMetaObject::invokeMethod(pager, "step", Q_ARG(QVariant, -1));
        QMetaObject::invokeMethod(pager, "step", Q_ARG(QVariant, -1)); // nothing before the first tab
        qml.settle();
        EXPECT_EQ(currentTab(), 0);
    }
}

TEST_F(ReaderScreenTest, EdgeStripsFollowTheDirectionAndAreInertWhileTheBarsShow)
{
    open(makeBatch(0, 5), makeContext(QStringLiteral("ep-1"), 5));
    viewModel->setHorizontalReadingDirection(ReaderViewModel::HorizontalReadingDirection::RightToLeft);
    QQuickItem* pager = loadPager();
    ASSERT_TRUE(pager);
    auto* list = qml.find(QStringLiteral("horizontalPager"));
    EXPECT_EQ(list->property("layoutDirection").toInt(), int(Qt::RightToLeft));

    const auto tapAt = [&](qreal x) {
        QMetaObject::invokeMethod(pager, "handleTap", Q_ARG(QVariant, x));
        qml.settle();
    };
    tapAt(20); // left quarter: forward from right to left
    EXPECT_EQ(currentTab(), 1);
    tapAt(390); // right quarter: back
    EXPECT_EQ(currentTab(), 0);
    tapAt(200); // the middle half: the screen's tap
    EXPECT_EQ(pager->property("taps").toInt(), 1);

    viewModel->toggleControls();
    tapAt(20);
    EXPECT_EQ(currentTab(), 0) << "inert while the bars show";
    EXPECT_EQ(pager->property("taps").toInt(), 2);

    // A real click on the page goes through the page's own single-tap wait.
    viewModel->toggleControls();
    viewModel->setHorizontalReadingDirection(ReaderViewModel::HorizontalReadingDirection::LeftToRight);
    qml.settle();
    qml.click(pager, QPointF(390, 400));
    ASSERT_TRUE(qml.waitFor([&] { return currentTab() == 1; }));
}

// Real clicks on the window: an edge tap turns at once (no wait for a second tap), two quick taps
// on an edge turn two pages and never zoom, however far the slide to the first page has got when
// the second press lands; the pager comes to rest on the page it reports. A double tap in the
// middle still zooms.
TEST_F(ReaderScreenTest, EdgeTapsTurnAtOnceAndTwoQuickEdgeTapsTurnTwoPages)
{
    open(makeBatch(0, 6), makeContext(QStringLiteral("ep-1"), 6));
    QQuickItem* pager = loadPager();
    ASSERT_TRUE(pager);
    QQuickWindow* window = qml.window();
    QQuickItem* list = qml.find(QStringLiteral("horizontalPager"));
    ASSERT_TRUE(list);
    const auto zoomOfCurrentPage = [&]() -> qreal {
        // The page whose centre is in the window.
        QList<QQuickItem*> queue { window->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            queue.append(item->childItems());
            if (item->objectName() != QLatin1String("pageZoom") || !item->isVisible())
                continue;
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            if (centre.x() > 0 && centre.x() < window->width())
                return item->property("zoom").toReal();
        }
        return -1;
    };
    // The pager has stopped on a tab: the one it reports as current.
    const auto restsOnCurrentTab = [&] {
        return qml.waitFor([&] {
            const auto* current = list->property("currentItem").value<QQuickItem*>();
            return current && !list->property("moving").toBool()
                && qFuzzyCompare(list->property("contentX").toReal() + 1, current->x() + 1);
        });
    };
    // A double click whose second press comes once the pager's slide to the first tap's page has
    // gone `slid` of its way (the event loop running in between), well within the double-click
    // interval by the events' own clock.
    const auto doubleClickWithPause = [&](QPoint at, qreal slid) {
        int t = QTest::lastMouseTimestamp + QTest::mouseDoubleClickInterval;
        const QPointF global = window->mapToGlobal(at);
        const qreal fromX = list->property("contentX").toReal();
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, t);
        qt_handleMouseEvent(window, at, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, {}, t + 1);
        const auto* target = list->property("currentItem").value<QQuickItem*>();
        ASSERT_TRUE(target);
        const qreal way = qAbs(target->x() - fromX);
        ASSERT_GT(way, 0) << "the first tap turns";
        ASSERT_TRUE(qml.waitFor([&] { return qAbs(list->property("contentX").toReal() - fromX) >= slid * way; }));
        t += 1 + 100;
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, t);
        qt_handleMouseEvent(window, at, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, {}, t + 1);
        QTest::lastMouseTimestamp = t + 1 + QTest::mouseDoubleClickInterval;
        QCoreApplication::processEvents();
    };

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(390, 400));
    QCoreApplication::processEvents(); // no time passes: nothing waits for a second tap
    EXPECT_EQ(currentTab(), 1);

    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(390, 400));
    QCoreApplication::processEvents();
    EXPECT_EQ(currentTab(), 3) << "two quick taps on the edge are two turns";
    EXPECT_TRUE(restsOnCurrentTab());
    EXPECT_EQ(zoomOfCurrentPage(), 1.0);
    EXPECT_EQ(viewModel->currentPageIndex(), 3);

    // The second press lands while the pager slides to the first tap's page.
    for (const qreal slid : { 0.05, 0.5 }) {
        SCOPED_TRACE(slid);
        doubleClickWithPause(QPoint(10, 400), slid); // the left edge goes back
        EXPECT_EQ(currentTab(), 1);
        EXPECT_TRUE(restsOnCurrentTab()) << list->property("contentX").toReal();
        EXPECT_EQ(viewModel->currentPageIndex(), 1);
        doubleClickWithPause(QPoint(390, 400), slid);
        EXPECT_EQ(currentTab(), 3);
        EXPECT_TRUE(restsOnCurrentTab()) << list->property("contentX").toReal();
        EXPECT_EQ(viewModel->currentPageIndex(), 3);
    }
    doubleClickWithPause(QPoint(10, 400), 0.05);
    ASSERT_TRUE(restsOnCurrentTab());

    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(200, 400)); // the middle: zoom
    qml.settle();
    EXPECT_EQ(currentTab(), 1);
    EXPECT_DOUBLE_EQ(zoomOfCurrentPage(), 2.5);
    EXPECT_EQ(pager->property("taps").toInt(), 0);
}

// A click in the middle of the start ad is the reader's, as on a page: it shows the bars and opens
// nothing. Only the ad's own link opens the advertiser.
TEST_F(ReaderScreenTest, AClickOnTheStartAdShowsTheBarsAndOnlyItsLinkOpensIt)
{
    struct Recording final : UrlHandler {
        QList<QUrl> opened;
        bool openUrl(const QUrl& url) override
        {
            opened.append(url);
            return true;
        }
    } handler;
    UrlOpener::instance()->setHandler(&handler);
    ads->fetchAdCalls.answer(std::optional(pictureAd()));
    open(makeBatch(0, 5), makeContext(QStringLiteral("ep-1"), 5));
    QQuickItem* pager = loadPager();
    ASSERT_TRUE(pager);
    ASSERT_EQ(currentTab(), 0);
    QQuickItem* card = qml.find(QStringLiteral("readerAdCard"));
    ASSERT_TRUE(card);
    qml.click(card);
    EXPECT_TRUE(qml.waitFor([&] { return pager->property("taps").toInt() == 1; }));
    EXPECT_TRUE(handler.opened.isEmpty()) << "a click on the card opened the ad";
    qml.click(qml.find(QStringLiteral("readerAdLink")));
    ASSERT_EQ(handler.opened.size(), 1);
    EXPECT_TRUE(handler.opened.first().toString().startsWith(QStringLiteral("https://ads.test/landing")));
    EXPECT_EQ(pager->property("taps").toInt(), 1);
    UrlOpener::instance()->setHandler(nullptr);
}

TEST_F(ReaderScreenTest, PagerWaitsForARequestedPageAndReopensOnTheCurrentPage)
{
    open(makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 60));
    QQuickItem* pager = loadPager();
    ASSERT_TRUE(pager);

    viewModel->setSliderPageRequest(30);
    qml.settle();
    EXPECT_EQ(viewModel->sliderPageRequest(), 30) << "not loaded yet: it waits";
    EXPECT_EQ(currentTab(), 0);
    viewModel->didViewPage(20);
    episodes->getComicPagesCalls.release(offline(makeBatch(25, 25)));
    qml.settle();
    EXPECT_EQ(currentTab(), 30);
    EXPECT_FALSE(viewModel->sliderPageRequest());
    EXPECT_EQ(viewModel->currentPageIndex(), 30);

    // Shown anew with page 7 current: back on page 7, reported once.
    viewModel->jumpToPage(7);
    viewModel->setSliderPageRequest(std::nullopt);
    const qsizetype before = tracker.trackPageViewedCalls.count();
    pager = loadPager();
    ASSERT_TRUE(pager);
    EXPECT_EQ(currentTab(), 7);
    EXPECT_EQ(tracker.trackPageViewedCalls.count() - before, 1);
    EXPECT_EQ(std::get<0>(tracker.trackPageViewedCalls.lastArguments()), 7);
}

// End while the batches of pages come slowly, in either reader: meanwhile the slider stands at the
// page the jump goes to, and a card says which and how far the pages loaded reach towards it. A
// key that moves the reader on drops the jump: the batch on its way still joins the pages, no
// further batch is asked for, and the view stays where the reader took it.
TEST_F(ReaderScreenTest, AMoveOfTheReadersDropsAFarJumpStillWaiting)
{
    for (const auto mode : { ReaderViewModel::ReaderMode::Vertical, ReaderViewModel::ReaderMode::Horizontal }) {
        const bool pager = mode == ReaderViewModel::ReaderMode::Horizontal;
        SCOPED_TRACE(pager ? "pager" : "strip");
        qml.load(QStringLiteral("import QtQuick\nItem {}"));
        viewModel->setReaderMode(mode);
        open(makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 60));
        QQuickItem* screen = qml.load(QStringLiteral("import MorviComic.Reader\nReaderView { loadOnAppear: false }"), { 400, 800 },
            { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
        ASSERT_TRUE(screen);
        qml.settle();
        if (!viewModel->showControls())
            viewModel->toggleControls();
        QQuickItem* slider = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return (slider = qml.find(QStringLiteral("readerPageSlider"))) && slider->isVisible(); }));
        QQuickItem* reader = qml.find(QStringLiteral("readerSurface"))->property("item").value<QQuickItem*>();
        ASSERT_TRUE(reader);
        reader->forceActiveFocus();
        const auto position = [&] {
            return qml.find(QString::fromLatin1(pager ? "horizontalPager" : "verticalStrip"))->property(pager ? "currentIndex" : "contentY").toReal();
        };
        const qsizetype asked = episodes->getComicPagesCalls.count();

        qml.keyClick(Qt::Key_End);
        qml.settle();
        ASSERT_TRUE(viewModel->isJumping());
        ASSERT_EQ(episodes->getComicPagesCalls.pendingCount(), 1);
        QQuickItem* card = qml.find(QStringLiteral("readerJumpProgress"));
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(qml.find(QStringLiteral("readerJumpText"))->property("text").toString(), QStringLiteral("Going to page 60 of 60"));
        QQuickItem* bar = qml.find(QStringLiteral("readerJumpBar"));
        ASSERT_TRUE(bar);
        EXPECT_NEAR(bar->width() / bar->parentItem()->width(), 25.0 / 60, 0.01) << "the pages loaded reach 25 of 60";
        EXPECT_EQ(slider->property("value").toReal(), 60) << "the slider does not show where the jump goes";

        qml.keyClick(Qt::Key_PageDown);
        qml.settle();
        EXPECT_FALSE(viewModel->isJumping()) << "a move of the reader's left the jump waiting";
        EXPECT_FALSE(card->isVisible());
        const qint64 page = viewModel->currentPageIndex();
        EXPECT_EQ(page, 1);
        EXPECT_EQ(slider->property("value").toReal(), page + 1);
        const qreal at = position();

        episodes->getComicPagesCalls.release(offline(makeBatch(25, 25, QStringLiteral("t2"))));
        qml.settle();
        EXPECT_EQ(viewModel->pageCount(), 50) << "the batch on its way did not join the pages";
        EXPECT_EQ(episodes->getComicPagesCalls.pendingCount(), 0) << "a batch was asked for the dropped jump";
        EXPECT_EQ(episodes->getComicPagesCalls.count(), asked + 1);
        EXPECT_EQ(viewModel->currentPageIndex(), page) << "the dropped jump moved the reader";
        EXPECT_FALSE(viewModel->sliderPageRequest());
        EXPECT_EQ(position(), at) << "the view moved by itself";
    }
}

TEST_F(ReaderScreenTest, ScreenStatesBarsAndSlider)
{
    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 0));
    QQuickItem* screen = qml.load(QStringLiteral("import MorviComic.Reader\nReaderView { property int closes: 0; onCloseRequested: closes += 1 }"),
        { 400, 800 }, { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(screen);
    qml.settle();
    EXPECT_TRUE(viewModel->isLoading());
    EXPECT_TRUE(qml.find(QStringLiteral("readerLoading"))->isVisible());
    EXPECT_TRUE(qml.find(QStringLiteral("readerCloseButton"))->isVisible());

    episodes->getComicPagesCalls.release(offline(makeBatch(0, 1)));
    qml.settle();
    EXPECT_FALSE(viewModel->showControls()) << "bars hidden on open";
    EXPECT_FALSE(qml.find(QStringLiteral("readerTopBar"))->isVisible());
    EXPECT_FALSE(qml.find(QStringLiteral("readerCloseButton"))->isVisible());
    // Enter on the pages does what a tap does: the bars show.
    qml.keyClick(Qt::Key_Return);
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("readerTopBar"))->opacity() == 1; }));
    EXPECT_FALSE(qml.find(QStringLiteral("readerSliderGroup"))->isVisible()) << "one page: no slider";
    EXPECT_FALSE(qml.find(QStringLiteral("readerNextButton"))->isEnabled());
    // A press on a disabled bar button stays on the bar: it does not reach the page below and
    // hide the bars (the page takes a single tap once the double-tap time has passed).
    qml.click(qml.find(QStringLiteral("readerNextButton")));
    qml.waitFor([] { return false; }, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
    EXPECT_TRUE(viewModel->showControls()) << "a press on the disabled next-episode button hid the bars";

    struct Case {
        qint64 pagesCount;
        qreal to;
    };
    for (const Case& c : { Case { 0, 2 }, Case { 1, 2 }, Case { 40, 40 } }) {
        SCOPED_TRACE(c.pagesCount);
        episodes->getComicPagesCalls.answer(offline(makeBatch(0, 2)));
        episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), c.pagesCount));
        await(viewModel->load());
        qml.settle();
        EXPECT_TRUE(qml.find(QStringLiteral("readerSliderGroup"))->isVisible());
        EXPECT_EQ(qml.find(QStringLiteral("readerPageSlider"))->property("to").toReal(), c.to);
    }
    EXPECT_EQ(qml.find(QStringLiteral("readerTotalPages"))->property("text").toString(), QStringLiteral("40"));
    EXPECT_EQ(qml.find(QStringLiteral("readerCurrentPage"))->property("text").toString(), QStringLiteral("1"));

    // A failed open: the error state has its close button, and it closes.
    episodes->getComicPagesCalls.failWith(APIError::serverError());
    await(viewModel->load());
    qml.settle();
    EXPECT_TRUE(qml.find(QStringLiteral("readerError"))->isVisible());
    QQuickItem* close = qml.find(QStringLiteral("readerCloseButton"));
    ASSERT_TRUE(close->isVisible());
    qml.click(close);
    ASSERT_TRUE(qml.waitFor([&] { return screen->property("closes").toInt() == 1; }));
}

// The reader offers its image quality as the profile does, in the kit's settings row: the choice in
// use as the kit's flat drop-down, chosen from its list by the keys.
TEST_F(ReaderScreenTest, ImageQualityIsTheKitsDropDownAsInTheProfile)
{
    episodes->getComicPagesCalls.answer(offline(makeBatch(0, 3)));
    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 3));
    QQuickItem* screen = qml.load(QStringLiteral("import MorviComic.Reader\nReaderView {}"), { 400, 800 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(screen);
    viewModel->setImageQuality(ReaderViewModel::ImageQuality::Standard);
    viewModel->setShowSettings(true);
    QObject* sheet = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        sheet = findDeep(screen, QStringLiteral("readerSettingsSheet"));
        return sheet && sheet->property("opened").toBool();
    }));
    auto* box = qobject_cast<QQuickItem*>(findDeep(sheet, QStringLiteral("picker_imageQuality")));
    ASSERT_TRUE(box) << "no drop-down for the image quality";
    EXPECT_TRUE(box->inherits("QQuickComboBox"));
    EXPECT_TRUE(box->property("flat").toBool()) << "not the look of the profile's settings";
    EXPECT_EQ(box->property("displayText").toString(), QStringLiteral("Standard"));
    box->forceActiveFocus(Qt::TabFocusReason);
    qml.keyClick(Qt::Key_Space);
    auto* list = box->property("popup").value<QObject*>();
    ASSERT_TRUE(qml.waitFor([&] { return list->property("opened").toBool(); }));
    qml.keyClick(Qt::Key_Down);
    qml.keyClick(Qt::Key_Return);
    ASSERT_TRUE(qml.waitFor([&] { return !list->property("visible").toBool(); }));
    EXPECT_EQ(viewModel->imageQuality(), ReaderViewModel::ImageQuality::Hd);
    EXPECT_EQ(box->property("displayText").toString(), QStringLiteral("HD"));
    EXPECT_TRUE(sheet->property("opened").toBool()) << "the choice closed the sheet";
}

TEST_F(ReaderScreenTest, BrightnessDimsThePage)
{
    episodes->getComicPagesCalls.answer(offline(makeBatch(0, 3)));
    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 3));
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Reader\nReaderView {}"), { 400, 800 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } }));
    qml.settle();
    QQuickItem* overlay = qml.find(QStringLiteral("brightnessOverlay"));
    EXPECT_FALSE(overlay->isVisible());
    viewModel->setBrightness(0.2);
    qml.settle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_NEAR(overlay->opacity(), 0.8, 1e-9);
}

TEST_F(ReaderScreenTest, TheScreenFactorysReaderOpensACoverOverItsServices)
{
    ScreenServices services;
    services.episodeService = episodes;
    services.adService = ads;
    services.engagementTracker = &tracker;
    services.progressStore = &store;
    services.readingHistoryService = history;
    services.userDefaults = &defaults;
    ScreenFactory factory(services);
    factory.registerScreen(QStringLiteral("reader"), QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Reader/ReaderScreen.qml")));
    ScreenFactory::provide(&qml.engine(), &factory);

    QQuickItem* host = qml.load(QStringLiteral(
        "import QtQuick\nimport MorviComic.Common\nItem {\n  id: host\n"
        "  property var cover: null\n"
        "  function openReader() { cover = Qt.createComponent(ScreenFactory.url(\"reader\")).createObject(host, { episodeId: \"ep-7\", totalPages: 12 }) }\n"
        "}"), { 400, 800 });
    ASSERT_TRUE(host);
    QMetaObject::invokeMethod(host, "openReader");
    ASSERT_TRUE(qml.waitFor([&] { return episodes->getComicPagesCalls.count() == 1; }));
    EXPECT_EQ(std::get<0>(episodes->getComicPagesCalls.arguments(0)), QStringLiteral("ep-7"));
    auto* cover = host->property("cover").value<QObject*>();
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->property("opened").toBool() || cover->property("visible").toBool());
    auto* model = cover->property("viewModel").value<ReaderViewModel*>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->totalPagesCount(), 12);

    // Closed, the cover goes, and the factory says a screen did.
    QSignalSpy closed(&factory, &ScreenFactory::screenClosed);
    QPointer<QObject> gone(cover);
    QMetaObject::invokeMethod(cover, "close");
    ASSERT_TRUE(qml.waitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(closed.count(), 1);
}

// ---- the keyboard and the bars, as the app opens the reader ----

// The reader as the app shows it (the launcher's cover over a window), driven by real clicks and
// keys only. Whatever the reader did last (a click on a bar, the settings sheet, a switch of mode or
// of episode), the keys that read go to the pages at once, and a bar button does its job on the
// first click.
class ReaderKeyboardTest : public ReaderViewFixture,
                           public ::testing::WithParamInterface<ReaderViewModel::ReaderMode> {
protected:
    // The mode shown: the parameter's until the settings switch it.
    bool horizontal() const
    {
        return (model ? model->readerMode() : GetParam()) == ReaderViewModel::ReaderMode::Horizontal;
    }

    void openCover()
    {
        defaults.setValue(ReaderViewModel::readerModeKey(), GetParam() == ReaderViewModel::ReaderMode::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"));
        ReaderLauncher::Services services;
        services.episodeService = episodes;
        services.adService = ads;
        services.engagementTracker = &tracker;
        services.readingProgressStore = &store;
        services.readingHistoryService = history;
        services.userDefaults = &defaults;
        services.environment = time.environment();
        launcher = std::make_unique<ReaderLauncher>(services);
        answerEpisode(QStringLiteral("ep-1"), std::nullopt, QStringLiteral("ep-2"));
        QQuickItem* host = qml.load(QStringLiteral("import QtQuick\nItem {}"), { 400, 800 });
        ASSERT_TRUE(host);
        cover = launcher->open(host, QStringLiteral("ep-1"), 30);
        ASSERT_TRUE(cover);
        model = cover->findChild<ReaderViewModel*>();
        ASSERT_TRUE(model);
        ASSERT_TRUE(qml.waitFor([&] { return !model->isLoading() && surfaceItem(); }));
        qml.settle();
    }

    void answerEpisode(const QString& id, std::optional<QString> previous, std::optional<QString> next)
    {
        episodes->getReaderContextCalls.answer(makeContext(id, 30, std::move(previous), std::move(next)));
        episodes->getComicPagesCalls.answer(offline(makeBatch(0, 25, std::nullopt, id + QStringLiteral("-p"))));
    }

    QQuickItem* find(const char* name) const { return qobject_cast<QQuickItem*>(findDeep(cover, QString::fromLatin1(name))); }
    QQuickItem* surfaceItem() const
    {
        QQuickItem* surface = find("readerSurface");
        return surface ? surface->property("item").value<QQuickItem*>() : nullptr;
    }
    // Where the reader stands: the pager's tab, or how far the strip has scrolled.
    qreal position() const
    {
        QQuickItem* view = find(horizontal() ? "horizontalPager" : "verticalStrip");
        return view ? view->property(horizontal() ? "currentIndex" : "contentY").toReal() : -1;
    }

    // Every key that reads moves the pages, back and forth, straight away.
    void expectKeysRead(const char* after)
    {
        SCOPED_TRACE(after);
        ASSERT_TRUE(surfaceItem());
        qml.keyClick(Qt::Key_Home);
        const qreal start = position();
        EXPECT_EQ(start, 0) << "Home";
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int direction; // +1 forward from the start, 0 back on it
        };
        const Qt::Key forward = horizontal() ? Qt::Key_Right : Qt::Key_Down;
        const Qt::Key backward = horizontal() ? Qt::Key_Left : Qt::Key_Up;
        const Step steps[] = { { forward, {}, 1 }, { backward, {}, 0 }, { Qt::Key_PageDown, {}, 1 }, { Qt::Key_PageUp, {}, 0 },
            { Qt::Key_Space, {}, 1 }, { Qt::Key_Space, Qt::ShiftModifier, 0 } };
        for (const Step& step : steps) {
            qml.keyClick(step.key, step.modifiers);
            if (step.direction > 0)
                EXPECT_GT(position(), start) << QKeySequence(step.key | step.modifiers).toString().toStdString();
            else
                EXPECT_EQ(position(), start) << QKeySequence(step.key | step.modifiers).toString().toStdString();
        }
        qml.keyClick(Qt::Key_End);
        ASSERT_TRUE(qml.waitFor([&] { return model->currentPageIndex() == model->pageCount() - 1; })) << "End";
        qml.keyClick(Qt::Key_Home);
        ASSERT_TRUE(qml.waitFor([&] { return model->currentPageIndex() == 0 && position() == start; })) << "Home";
    }

    void showBars()
    {
        if (!model->showControls())
            qml.click(surfaceItem(), QPointF(200, 400));
        // The bars slide in; the bottom one also slides back once the settings sheet, which it
        // gives way to, has gone.
        ASSERT_TRUE(qml.waitFor([&] { return model->showControls() && find("readerTopBar")->opacity() == 1
                                          && find("readerBottomBar")->opacity() == 1; }));
    }

    // The page the reader is on as the bottom bar counts it, as the slider says it and as shown.
    void expectPageAgrees(qint64 page)
    {
        qml.settle();
        EXPECT_EQ(model->currentPageIndex(), page);
        EXPECT_EQ(find("readerCurrentPage")->property("text").toString(), QString::number(page + 1));
        QQuickItem* slider = find("readerPageSlider");
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->property("value").toReal(), page + 1);
        if (horizontal())
            EXPECT_EQ(position(), page) << "the pager shows another page";
        else if (page == 0)
            EXPECT_EQ(position(), 0) << "the strip shows another page";
        else
            EXPECT_GT(position(), 0) << "the strip shows the first page";
    }

    std::unique_ptr<ReaderLauncher> launcher;
    QPointer<QObject> cover;
    ReaderViewModel* model = nullptr;
};

TEST_P(ReaderKeyboardTest, TheKeysStayWithThePagesAndTheBarsAnswerTheFirstClick)
{
    openCover();
    expectKeysRead("open");

    // A click on the slider jumps, and the keys still read.
    showBars();
    QQuickItem* slider = find("readerPageSlider");
    ASSERT_TRUE(qml.waitFor([&] { return slider && slider->isVisible() && slider->width() > 0; }));
    qml.click(slider, QPointF(slider->width() * 0.5, slider->height() / 2));
    EXPECT_GT(model->currentPageIndex(), 0) << "a click on the slider";
    expectKeysRead("a click on the slider");

    // The settings open on the first click; a click on the other mode switches the reader; Done
    // closes the sheet and the keys read the new mode's pages.
    showBars();
    qml.click(find("readerSettingsButton"));
    EXPECT_TRUE(model->showSettings()) << "the first click on the settings button";
    QObject* sheet = findDeep(cover, QStringLiteral("readerSettingsSheet"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(qml.waitFor([&] { return sheet->property("opened").toBool(); }));
    const auto option = [&](const QString& text) -> QQuickItem* {
        QQuickItem* picker = find("modePicker");
        QList<QQuickItem*> queue { picker };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)
                return item;
            queue.append(item->childItems());
        }
        return nullptr;
    };
    const auto switchMode = [&](ReaderViewModel::ReaderMode mode) {
        qml.click(option(mode == ReaderViewModel::ReaderMode::Horizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical")));
        ASSERT_EQ(model->readerMode(), mode);
        const char* expected = mode == ReaderViewModel::ReaderMode::Horizontal ? "HorizontalReaderView" : "VerticalReaderView";
        ASSERT_TRUE(qml.waitFor([&] { return surfaceItem() && QByteArray(surfaceItem()->metaObject()->className()).startsWith(expected); }));
    };
    const ReaderViewModel::ReaderMode other = horizontal() ? ReaderViewModel::ReaderMode::Vertical : ReaderViewModel::ReaderMode::Horizontal;
    switchMode(other);
    qml.click(find("settingsDoneButton"));
    ASSERT_TRUE(qml.waitFor([&] { return !model->showSettings() && !sheet->property("visible").toBool(); }));
    expectKeysRead("Done after a mode switch");
    showBars();
    qml.click(find("readerSettingsButton"));
    ASSERT_TRUE(qml.waitFor([&] { return sheet->property("opened").toBool(); }));
    switchMode(GetParam());
    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(qml.waitFor([&] { return !model->showSettings() && !sheet->property("visible").toBool(); }));
    EXPECT_TRUE(cover) << "Escape closes the sheet, not the reader";
    expectKeysRead("the sheet closed by Escape after a mode switch");

    // The next episode by its button: the keys read it at once, from its first page. Read to page 5
    // there, the previous episode opens on its first page too (nothing of it was saved), and the
    // bar, the slider and the page shown agree.
    showBars();
    answerEpisode(QStringLiteral("ep-2"), QStringLiteral("ep-1"), std::nullopt);
    qml.click(find("readerNextButton"));
    ASSERT_TRUE(qml.waitFor([&] { return model->episodeId() == QLatin1String("ep-2") && !model->isLoading() && surfaceItem(); }));
    time.advance(std::chrono::seconds(1)); // a resume would have settled by now
    qml.settle();
    expectPageAgrees(0);
    expectKeysRead("the next episode");
    model->jumpToPage(4);
    qml.settle();
    expectPageAgrees(4);

    showBars();
    answerEpisode(QStringLiteral("ep-1"), std::nullopt, QStringLiteral("ep-2"));
    qml.click(find("readerPreviousButton"));
    ASSERT_TRUE(qml.waitFor([&] { return model->episodeId() == QLatin1String("ep-1") && !model->isLoading() && surfaceItem(); }));
    time.advance(std::chrono::seconds(1));
    qml.settle();
    expectPageAgrees(0);
    expectKeysRead("the previous episode");

    // The back button closes on the first click.
    showBars();
    qml.click(find("readerBackButton"));
    EXPECT_TRUE(qml.waitFor([&] { return cover.isNull(); }));
}

// The bar's page number and slider rest while the bars are hidden; shown again, they tell the
// page the reader has gone on to.
TEST_P(ReaderKeyboardTest, TheBarsShownAgainTellThePageReachedWhileTheyWereHidden)
{
    openCover();
    showBars();
    expectPageAgrees(0);
    model->toggleControls();
    ASSERT_TRUE(qml.waitFor([&] { return !find("readerBottomBar")->isVisible(); }));
    qml.keyClick(Qt::Key_End);
    ASSERT_TRUE(qml.waitFor([&] { return model->currentPageIndex() == model->pageCount() - 1; }));
    showBars();
    expectPageAgrees(model->pageCount() - 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReaderKeyboardTest,
    ::testing::Values(ReaderViewModel::ReaderMode::Vertical, ReaderViewModel::ReaderMode::Horizontal),
    [](const auto& info) { return info.param == ReaderViewModel::ReaderMode::Horizontal ? "Horizontal" : "Vertical"; });

// ---- against the stand-in ----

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

TEST(ReaderScreenAgainstStandIn, OpenShowBarsDragSwitchToRightToLeftPageAndClose)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("reader:password123") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const auto session = service.issueTokens(QStringLiteral("reader"));
    ASSERT_TRUE(session);
    QNetworkAccessManager network;
    StaticTokens tokens;
    tokens.token = session->accessToken;
    auto client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &network, &tokens);
    ComicService comics(client);
    auto episodes = std::make_shared<EpisodeService>(client);
    ComicServiceProtocol& catalogue = comics;
    const ComicsListData list = await(catalogue.listComics(10, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_FALSE(list.comics.isEmpty());
    std::optional<Episode> chosen;
    for (const Comic& comic : list.comics) {
        const EpisodesListData found = await(episodes->listEpisodes(comic.id, 20, std::nullopt, std::nullopt));
        for (const Episode& candidate : found.episodes) {
            if (!chosen && candidate.pagesCount >= 12)
                chosen = candidate;
        }
    }
    ASSERT_TRUE(chosen);
    const Episode episode = *chosen;

    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    EngagementTracker tracker(*client, std::chrono::seconds(3));
    ManualTime time;
    ReaderLauncher::Services services;
    services.episodeService = episodes;
    services.adService = std::make_shared<AdService>(service.adHost(), &network);
    services.engagementTracker = &tracker;
    services.readingProgressStore = &store;
    services.readingHistoryService = std::make_shared<ReadingHistoryService>(client);
    services.userDefaults = &defaults;
    services.environment = time.environment();
    ReaderLauncher launcher(services);

    QmlTestHarness qml;
    QQuickItem* host = qml.load(QStringLiteral("import QtQuick\nItem {}"), { 400, 800 });
    ASSERT_TRUE(host);
    QPointer<QObject> cover = launcher.open(host, episode.id, int(episode.pagesCount));
    ASSERT_TRUE(cover);
    auto* viewModel = cover->findChild<ReaderViewModel*>();
    ASSERT_TRUE(viewModel);
    ASSERT_TRUE(qml.waitFor([&] { return !viewModel->isLoading(); }, 10000));
    ASSERT_FALSE(viewModel->hasError()) << qPrintable(viewModel->errorText());
    qml.settle();

    const auto findInCover = [&](const char* name) { return qobject_cast<QQuickItem*>(findDeep(cover, QString::fromLatin1(name))); };
    QQuickItem* readerView = findInCover("readerView");
    ASSERT_TRUE(readerView);

    // Tap the page: the bars show once the double-tap wait has passed.
    qml.click(readerView, QPointF(200, 400));
    ASSERT_TRUE(qml.waitFor([&] { return viewModel->showControls(); }));

    // Drag the slider to the right end.
    QQuickItem* slider = findInCover("readerPageSlider");
    ASSERT_TRUE(slider);
    QQuickItem* bottomBar = findInCover("readerBottomBar");
    ASSERT_TRUE(qml.waitFor([&] { return slider->isVisible() && slider->width() > 0 && bottomBar->opacity() == 1; }));
    const QPointF start = slider->mapToItem(nullptr, QPointF(8, slider->height() / 2));
    const QPointF end = slider->mapToItem(nullptr, QPointF(slider->width() - 1, slider->height() / 2));
    QTest::mousePress(qml.window(), Qt::LeftButton, {}, start.toPoint());
    EXPECT_TRUE(viewModel->isInteractingWithSlider());
    QTest::mouseMove(qml.window(), ((start + end) / 2).toPoint());
    QTest::mouseMove(qml.window(), end.toPoint());
    QTest::mouseRelease(qml.window(), Qt::LeftButton, {}, end.toPoint());
    EXPECT_FALSE(viewModel->isInteractingWithSlider());
    ASSERT_TRUE(qml.waitFor([&] { return viewModel->currentPageIndex() >= std::min<qint64>(viewModel->pageCount() - 1, 10); }, 10000));

    // The settings sheet: horizontal, right to left.
    qml.click(findInCover("readerSettingsButton"));
    ASSERT_TRUE(qml.waitFor([&] { return viewModel->showSettings(); }));
    QObject* sheet = findDeep(cover, QStringLiteral("readerSettingsSheet"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(qml.waitFor([&] { return sheet->property("opened").toBool(); }));
    QMetaObject::invokeMethod(findInCover("modePicker"), "chosen", Q_ARG(QVariant, int(ReaderViewModel::ReaderMode::Horizontal)));
    qml.settle();
    QMetaObject::invokeMethod(findInCover("directionPicker"), "chosen",
        Q_ARG(QVariant, int(ReaderViewModel::HorizontalReadingDirection::RightToLeft)));
    EXPECT_EQ(defaults.string(ReaderViewModel::horizontalReadingDirectionKey()), QStringLiteral("rightToLeft"));
    qml.click(findInCover("settingsDoneButton"));
    ASSERT_TRUE(qml.waitFor([&] { return !viewModel->showSettings(); }));

    // Page back once with the keyboard (left is forward from right to left, right is back).
    QQuickItem* pager = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (pager = findInCover("horizontalPager")) != nullptr; }));
    const qint64 page = viewModel->currentPageIndex();
    ASSERT_GE(page, 1);
    viewModel->toggleControls(); // hide the bars so the edge strips take taps
    QMetaObject::invokeMethod(pager->parentItem(), "handleTap", Q_ARG(QVariant, 395.0));
    ASSERT_TRUE(qml.waitFor([&] { return viewModel->currentPageIndex() == page - 1; }));

    // Back: saved, then closed.
    viewModel->toggleControls();
    qml.settle();
    qml.click(findInCover("readerBackButton"));
    ASSERT_TRUE(qml.waitFor([&] { return cover.isNull(); }, 10000));
    const auto saved = store.get(episode.comicId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->episodeId, episode.id);
    EXPECT_EQ(saved->pageIndex, page - 1);
}

} // namespace
