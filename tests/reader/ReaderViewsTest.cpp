// The reader's views offscreen over a real view model fed by gated fakes: the vertical strip, the
// ad banner and the zoomable page.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviUI/AdPresentation.h"
#include "MorviUI/ImageLoader.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "ReaderTestSupport.h"
#include "ReaderViewFixture.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/FakeHttpServer.h"
#include "support/QmlTestHarness.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

class ReaderViewsTest : public ReaderViewFixture {
protected:
    QQuickItem* loadStrip()
    {
        return qml.load(QStringLiteral("import MorviComic.Reader\nVerticalReaderView {}"), { 390, 844 },
            { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    }

    /// Opens 25 pages whose pictures `host` serves.
    void openWithPicturesFrom(const FakeHttpServer& host)
    {
        ComicPagesListData pages = makeBatch(0, 25);
        for (ComicPage& page : pages.pages)
            page.mediaUrl = host.baseUrl().resolved(QUrl(QStringLiteral("/%1.jpg").arg(page.id))).toString();
        episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 25));
        auto loading = viewModel->load();
        episodes->getComicPagesCalls.release(pages);
        await(std::move(loading));
    }
};

// The shared image loader of a test, over a disk cache of its own.
class SharedImages {
public:
    SharedImages()
        : m_images(options(m_cache))
    {
        ImageLoader::setShared(&m_images);
    }
    ~SharedImages() { ImageLoader::setShared(nullptr); }

private:
    static ImageLoader::Options options(const QTemporaryDir& cache)
    {
        ImageLoader::Options options;
        options.diskCacheDirectory = cache.path();
        return options;
    }
    QTemporaryDir m_cache;
    ImageLoader m_images;
};

Ad pictureAd()
{
    return { QStringLiteral("Sale"), QStringLiteral("https://ads.test/landing"), QString() };
}

TEST_F(ReaderViewsTest, TheStripOpensAtTheFirstPageBelowTheStartAd)
{
    ads->fetchAdCalls.answer(pictureAd());
    open(makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 30));
    QQuickItem* strip = loadStrip();
    ASSERT_TRUE(strip);
    qml.settle();

    QQuickItem* startAd = qml.find(QStringLiteral("startAdRow"));
    ASSERT_TRUE(startAd);
    // The card (250) with 12 above and below, and its badge under it.
    const qreal adRow = startAd->height();
    EXPECT_GT(adRow, 274);
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    EXPECT_EQ(flick->property("contentY").toReal(), adRow);
    EXPECT_EQ(viewModel->currentPageIndex(), 0);
    EXPECT_EQ(tracker.trackPageViewedCalls.count(), 1);

    // Every row already has its page's height (390 × 1.5), and sits below the rows before it.
    QQuickItem* rows = qml.find(QStringLiteral("pageRows"));
    for (int page = 0; page < 3; ++page) {
        QQuickItem* row = stripRowOf(rows, page);
        ASSERT_TRUE(row) << page;
        EXPECT_EQ(row->height(), 585);
        EXPECT_EQ(row->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y(), adRow + 585 * page);
    }

    // Scrolling reports the page at the middle of the view.
    flick->setProperty("contentY", adRow + 585 * 3);
    qml.settle();
    EXPECT_EQ(viewModel->currentPageIndex(), 3);
}

TEST_F(ReaderViewsTest, AppendedPagesKeepTheRowsAndARequestIsScrolledToAndCleared)
{
    open(makeBatch(0, 25, QStringLiteral("t1")), makeContext(QStringLiteral("ep-1"), 60));
    ASSERT_TRUE(loadStrip());
    qml.settle();
    QQuickItem* rows = qml.find(QStringLiteral("pageRows"));
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    const auto rowAt = [rows](int index) { return stripRowOf(rows, index); };
    QPointer<QQuickItem> first = rowAt(0);
    ASSERT_TRUE(first);
    const qreal heightBefore = flick->property("contentHeight").toReal();
    // Where the pages still to come start, a row says so until the last page is in.
    const qreal pending = qml.find(QStringLiteral("morePagesRow"))->height();
    EXPECT_GT(pending, 0);

    viewModel->didViewPage(20);
    episodes->getComicPagesCalls.release(offline(makeBatch(25, 25)));
    qml.settle();
    EXPECT_EQ(flick->property("contentHeight").toReal(), heightBefore - pending + 25 * 585) << "25 more rows, the last";
    EXPECT_EQ(qml.find(QStringLiteral("morePagesRow"))->height(), 0);
    EXPECT_EQ(rowAt(0), first.data()) << "an append keeps the rows";

    viewModel->jumpToPage(30);
    ASSERT_TRUE(qml.waitFor([&] { return !viewModel->sliderPageRequest(); }));
    EXPECT_EQ(flick->property("contentY").toReal(), 30 * 585);
    EXPECT_EQ(viewModel->currentPageIndex(), 30);
    QQuickItem* row30 = rowAt(30);
    ASSERT_TRUE(row30) << "an appended page in view has its row";
    EXPECT_EQ(row30->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y(), 30 * 585);
    EXPECT_EQ(row30->property("pageIndex").toInt(), 30);

    viewModel->setSliderPageRequest(99); // not loaded: nowhere to go, consumed all the same
    ASSERT_TRUE(qml.waitFor([&] { return !viewModel->sliderPageRequest(); }));
    EXPECT_EQ(flick->property("contentY").toReal(), 30 * 585);

    // Another list of the same length in another order: every row is new.
    episodes->getComicPagesCalls.answer(ComicPagesListData { makePages(0, 5, QStringLiteral("x")), std::nullopt });
    await(viewModel->load());
    qml.settle();
    EXPECT_EQ(flick->property("contentHeight").toReal(), heightBefore - pending - 20 * 585) << "5 rows";
    QQuickItem* anyRow = nullptr;
    QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem*, anyRow), Q_ARG(int, 0));
    ASSERT_TRUE(anyRow);
    EXPECT_NE(anyRow, first.data());
    EXPECT_TRUE(anyRow->property("mediaUrl").toString().contains(u"/x")) << qPrintable(anyRow->property("mediaUrl").toString());
}

TEST_F(ReaderViewsTest, RowsFarFromTheViewLetTheirPicturesGoAndAdMediaWaitsForAPageAndItsRow)
{
    ads->fetchAdCalls.answer(pictureAd());
    // Addresses that are not web addresses: each picture fails at once, nothing is fetched.
    ComicPagesListData pages = makeBatch(0, 25);
    for (ComicPage& page : pages.pages)
        page.mediaUrl = QStringLiteral("ftp://pages.test/%1.jpg").arg(page.id);
    episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 25));
    auto loading = viewModel->load();
    episodes->getComicPagesCalls.release(pages);
    await(std::move(loading));
    ASSERT_TRUE(loadStrip());
    qml.settle();

    QQuickItem* rows = qml.find(QStringLiteral("pageRows"));
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    const auto sourceOf = [rows](int index) {
        // A far row has no item at all, let alone a picture.
        QQuickItem* row = stripRowOf(rows, index);
        auto* picture = row ? row->findChild<QQuickItem*>(QStringLiteral("pageImage")) : nullptr;
        return picture ? picture->property("source").toString() : QString();
    };
    const auto adMediaMade = [this] { return qml.find(QStringLiteral("readerAdMedia"))->property("active").toBool(); };

    // Rows of 585: the view (844) and one and a half views either side hold their pictures.
    EXPECT_EQ(sourceOf(0), pages.pages[0].mediaUrl);
    EXPECT_EQ(sourceOf(3), pages.pages[3].mediaUrl);
    EXPECT_EQ(sourceOf(10), QString());
    EXPECT_FALSE(adMediaMade()) << "the start ad is above the view";

    flick->setProperty("contentY", 274 + 585 * 15);
    qml.settle();
    EXPECT_EQ(sourceOf(0), QString()) << "far above: let go";
    EXPECT_EQ(sourceOf(15), pages.pages[15].mediaUrl);

    flick->setProperty("contentY", 0);
    qml.settle();
    EXPECT_EQ(sourceOf(0), pages.pages[0].mediaUrl) << "back in view: asked for again";
    EXPECT_TRUE(adMediaMade());
}

// A page in view shows a spinner only once it has waited a moment for its picture: a fling passes
// pages in a few frames, and a spinner made for each would take the frames it needs.
TEST_F(ReaderViewsTest, APageInViewShowsItsSpinnerOnceItHasWaitedForItsPicture)
{
    // Every request is taken and its answer never finishes: the pictures stay on their way.
    FakeHttpServer host;
    host.setFallback(FakeHttpServer::Reply::broken(FakeHttpServer::Transfer::Stalled, 200, "partial"));
    SharedImages images;
    openWithPicturesFrom(host);

    QmlTestHarness view; // gone before the loader
    QQuickItem* strip = view.load(QStringLiteral("import MorviComic.Reader\nVerticalReaderView { spinnerDelayMs: 600000 }"),
        { 390, 844 }, { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(strip);
    const auto spinnerShown = [&view] {
        QQuickItem* spinner = view.find(QStringLiteral("pageLoading"));
        return spinner && spinner->isVisible();
    };
    ASSERT_TRUE(view.waitFor([&] { return !host.requests().isEmpty(); })) << "the page in view asks for its picture";
    view.settle();
    EXPECT_FALSE(spinnerShown()) << "not before it has waited";

    strip->setProperty("spinnerDelayMs", 1);
    EXPECT_TRUE(view.waitFor(spinnerShown)) << "once it has waited";
}

// A picture that arrives for a page in view fades in, unless the page is the one a jump (the
// slider, Home, End) put the strip on: the reader asked for exactly that page and waits for it.
// Nor do the pages around a page jumped to ask for their pictures before its own is drawn.
TEST_F(ReaderViewsTest, APageJumpedToShowsItsPictureFirstAndWithoutAFade)
{
    QImage image(8, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    FakeHttpServer host;
    // Late enough that the page is in view when its picture comes.
    FakeHttpServer::Reply picture { 200, png, { { "Content-Type", "image/png" } } };
    picture.delayMs = 150;
    host.setFallback(picture);

    struct Case {
        const char* name;
        bool jump; // otherwise the strip is moved there by hand
        bool first; // only its own picture is asked for until it is drawn, and it does not fade
    };
    for (const Case& c : { Case { "jumped to", true, true }, Case { "scrolled to", false, false } }) {
        SCOPED_TRACE(c.name);
        SharedImages images;
        openWithPicturesFrom(host);

        QmlTestHarness view; // gone before the loader
        QQuickItem* strip = view.load(QStringLiteral("import MorviComic.Reader\nVerticalReaderView {}"), { 390, 844 },
            { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
        ASSERT_TRUE(strip);
        view.settle();
        QQuickItem* rows = view.find(QStringLiteral("pageRows"));
        QQuickItem* flick = view.find(QStringLiteral("verticalStrip"));
        constexpr int kTarget = 20;
        if (c.jump)
            viewModel->jumpToPage(kTarget);
        else
            flick->setProperty("contentY", kTarget * 585);
        QQuickItem* row = nullptr;
        ASSERT_TRUE(view.waitFor([&] { return (row = stripRowOf(rows, kTarget)) != nullptr; }));
        QQuickItem* image = row->findChild<QQuickItem*>(QStringLiteral("pageImage"));
        ASSERT_TRUE(image);
        ASSERT_FALSE(image->property("ready").toBool()) << "the picture came before the page was in view";
        // A page below the view, among those kept ahead once the reader reads there.
        constexpr int kAhead = kTarget + 3;
        EXPECT_EQ(stripRowOf(rows, kAhead) == nullptr, c.first);
        // How much of it shows the moment it is there.
        qreal atArrival = -1;
        const QMetaObject::Connection arrived = QObject::connect(image, &QQuickItem::opacityChanged, image, [&] {
            if (atArrival < 0 && image->property("ready").toBool())
                atArrival = image->opacity();
        });
        ASSERT_TRUE(view.waitFor([&] { return image->property("ready").toBool() && image->opacity() == 1; }));
        QObject::disconnect(arrived);
        if (c.first)
            EXPECT_EQ(atArrival, 1) << "faded in";
        else
            EXPECT_LT(atArrival, 1) << "shown at once";
        EXPECT_TRUE(view.waitFor([&] { return stripRowOf(rows, kAhead) != nullptr; })) << "the pages around never come";
    }
}

TEST_F(ReaderViewsTest, TheFooterShowsOnlyTheEpisodesThatExist)
{
    struct Case {
        const char* name;
        std::optional<QString> previous;
        std::optional<QString> next;
    };
    for (const Case& c : { Case { "neither", std::nullopt, std::nullopt }, Case { "next only", std::nullopt, QStringLiteral("ep-2") },
             Case { "both", QStringLiteral("ep-0"), QStringLiteral("ep-2") } }) {
        SCOPED_TRACE(c.name);
        episodes->getComicPagesCalls.gate();
        open(makeBatch(0, 3), makeContext(QStringLiteral("ep-1"), 3, c.previous, c.next));
        ASSERT_TRUE(loadStrip());
        qml.settle();
        QQuickItem* footer = qml.find(QStringLiteral("episodeFooter"));
        EXPECT_EQ(footer->isVisible(), c.previous || c.next);
        EXPECT_EQ(footer->height() > 0, c.previous || c.next);
        EXPECT_EQ(qml.find(QStringLiteral("previousEpisodeButton"))->isVisible(), c.previous.has_value());
        EXPECT_EQ(qml.find(QStringLiteral("nextEpisodeButton"))->isVisible(), c.next.has_value());
    }
}

TEST_F(ReaderViewsTest, TheBannerPlaysVideosAndShowsPictures)
{
    struct Case {
        const char* image;
        bool video;
    };
    for (const Case& c : { Case { "ftp://ads.test/clip.mp4", true }, Case { "ftp://ads.test/clip.mp4?x=1", true },
             Case { "ftp://ads.test/clip.MP4", false }, Case { "ftp://ads.test/picture.jpg", false } }) {
        SCOPED_TRACE(c.image);
        // Not web addresses, so nothing is fetched or played: only the choice of media shows.
        const AdPresentation ad(Ad { QStringLiteral("Sale"), QStringLiteral("https://ads.test/landing"), QString::fromLatin1(c.image) });
        QQuickItem* banner = qml.load(QStringLiteral("import MorviComic.Reader\nReaderAdBannerView {}"), { 390, 300 },
            { { QStringLiteral("ad"), QVariant::fromValue(ad) } });
        ASSERT_TRUE(banner);
        qml.settle();
        QQuickItem* card = qml.find(QStringLiteral("readerAdCard"));
        EXPECT_EQ(card->width(), 320);
        EXPECT_EQ(card->height(), 250);
        EXPECT_EQ(qml.find(QStringLiteral("adVideo")) != nullptr, c.video);
        EXPECT_EQ(qml.find(QStringLiteral("adPicture")) != nullptr, !c.video);
        // The badge covers nothing of the card (a picture's lettering, a poster's title): it sits
        // under the card's trailing corner, inside the banner.
        QQuickItem* badge = qml.find(QStringLiteral("readerAdBadge"));
        ASSERT_TRUE(badge);
        const QRectF cardBox = QmlTestHarness::sceneRect(card);
        const QRectF badgeBox = QmlTestHarness::sceneRect(badge);
        EXPECT_FALSE(cardBox.intersects(badgeBox));
        EXPECT_NEAR(badgeBox.right(), cardBox.right(), 0.5);
        EXPECT_GE(badgeBox.top(), cardBox.bottom());
        EXPECT_TRUE(QmlTestHarness::sceneRect(banner).contains(badgeBox));
        EXPECT_GE(cardBox.top() - QmlTestHarness::sceneRect(banner).top(), 12);
    }
}

// A strip shorter than the window (one wide page): a real click on the black area below it shows
// the bars, and another hides them.
TEST_F(ReaderViewsTest, ATapBelowAShortStripTogglesTheBars)
{
    ComicPagesListData wide = makeBatch(0, 1);
    wide.pages[0].width = 1600;
    wide.pages[0].height = 800;
    open(wide, makeContext(QStringLiteral("ep-1"), 1));
    QQuickItem* screen = qml.load(QStringLiteral("import MorviComic.Reader\nReaderView { loadOnAppear: false }"), { 390, 844 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(screen);
    qml.settle();
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    ASSERT_LT(flick->property("contentHeight").toReal(), 700) << "the strip ends well above the bottom";
    ASSERT_FALSE(viewModel->showControls());

    QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(195, 700));
    ASSERT_TRUE(qml.waitFor([&] { return viewModel->showControls(); }));
    QTest::mouseClick(qml.window(), Qt::LeftButton, {}, QPoint(195, 700));
    EXPECT_TRUE(qml.waitFor([&] { return !viewModel->showControls(); }));
}

TEST_F(ReaderViewsTest, ZoomablePageDoubleTapsInAndOut)
{
    QQuickItem* view = qml.load(QStringLiteral("import QtQuick\nimport MorviComic.Reader\n"
                                               "ZoomableImageView { doubleTapInterval: 50; Rectangle { anchors.fill: parent; color: \"red\" } }"),
        { 400, 800 });
    ASSERT_TRUE(view);
    qml.settle();
    QQuickItem* area = qml.find(QStringLiteral("zoomableTapArea"));
    ASSERT_TRUE(area);
    QMetaObject::invokeMethod(view, "toggleZoom", Q_ARG(QVariant, QVariant(QPointF(200, 400))));
    EXPECT_DOUBLE_EQ(view->property("zoom").toReal(), 2.5);
    EXPECT_DOUBLE_EQ(view->property("contentX").toReal(), 300); // (200 − 80) × 2.5
    EXPECT_DOUBLE_EQ(view->property("contentY").toReal(), 600); // (400 − 160) × 2.5
    QMetaObject::invokeMethod(view, "toggleZoom", Q_ARG(QVariant, QVariant(QPointF(10, 10))));
    EXPECT_DOUBLE_EQ(view->property("zoom").toReal(), 1);

    view->setProperty("maxScale", 2.0);
    QMetaObject::invokeMethod(view, "toggleZoom", Q_ARG(QVariant, QVariant(QPointF(200, 400))));
    EXPECT_DOUBLE_EQ(view->property("zoom").toReal(), 2);
}

} // namespace
