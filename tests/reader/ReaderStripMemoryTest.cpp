// A long episode from the local stand-in, with real pictures downloaded and decoded. Read top to
// bottom in the vertical strip: however many pages have been read, only rows near the view are
// items and hold a picture; pages far from it keep their height and nothing else. Paged through
// fast, no frame shows the bare ground where a page is. Read in the pager: a page turned to has
// its picture from its first frame. With the image host failing: the pages come back at the
// service's first answer, and a host that goes on failing is not asked again at every answer.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviUI/ImageItem.h"
#include "MorviUI/ImageLoader.h"
#include "Morvi_Comic/Reader/ReaderPictureRecovery.h"
#include "Morvi_Comic/Reader/ReaderLayout.h"
#include "Morvi_Comic/Reader/ReaderPagerPrefetch.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "ReaderTestSupport.h"
#include "support/Await.h"
#include "support/PictureDifference.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QQuickItem>
#include <QQuickWindow>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace morvi;
using namespace morvi::test;
using namespace std::chrono_literals;

namespace {

class StaticTokens final : public TokenProvider {
public:
    std::optional<QString> token;
    QCoro::Task<std::optional<QString>> accessToken() override
    {
        std::optional<QString> copy = token; // co_return would move from the member
        co_return copy;
    }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
{
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, out);
}

// A long episode of the stand-in's, with real pictures downloaded and decoded by a loader of the
// test's own, opened in a view model ready for a reader view.
class ReaderLongEpisode : public ::testing::Test {
protected:
    /// `quiet`: nothing reports page views or positions to the service, so the only replies of
    /// its API are those the test asks for.
    void open(int pages, bool quiet = false, const QStringList& serviceOptions = {})
    {
        service = std::make_unique<StandInService>(QStringList { QStringLiteral("--demo-user"), QStringLiteral("reader:password123"),
            QStringLiteral("--long-strip-pages"), QString::number(pages) } + serviceOptions);
        ASSERT_TRUE(service->isRunning()) << qPrintable(service->errorString());
        const auto session = service->issueTokens(QStringLiteral("reader"));
        ASSERT_TRUE(session);

        ImageLoader::Options options;
        options.diskCacheDirectory = cache.path();
        images = std::make_unique<ImageLoader>(options);
        ImageLoader::setShared(images.get());

        tokens.token = session->accessToken;
        client = std::make_shared<APIClient>(service->baseUrl(), service->apiKey(), service->signingKey(), &network, &tokens);
        auto episodes = std::make_shared<EpisodeService>(client);
        tracker = std::make_unique<EngagementTracker>(*client, 3s);

        // The stand-in gives the first strip comic's first episode that many pages.
        std::optional<Episode> chosen;
        for (int seq = 1; seq <= 20 && !chosen; ++seq) {
            const QString id = QStringLiteral("ep-%1-001").arg(seq, 4, 10, QLatin1Char('0'));
            const Episode episode = await(episodes->getEpisode(id));
            if (episode.pagesCount == pages)
                chosen = episode;
        }
        ASSERT_TRUE(chosen) << "the stand-in has no episode of " << pages << " pages";

        episodeId = chosen->id;
        ReaderViewModel::Dependencies dependencies;
        dependencies.episodeId = chosen->id;
        dependencies.totalPages = pages;
        dependencies.episodeService = episodes;
        dependencies.adService = std::make_shared<AdService>(service->adHost(), &network);
        dependencies.engagementTracker = quiet ? nullptr : tracker.get();
        dependencies.readingProgressStore = &store;
        if (!quiet)
            dependencies.readingHistoryService = std::make_shared<ReadingHistoryService>(client);
        dependencies.userDefaults = &defaults;
        viewModel = std::make_unique<ReaderViewModel>(std::move(dependencies));
        await(viewModel->load());
        ASSERT_FALSE(viewModel->hasError()) << qPrintable(viewModel->errorText());
    }

    void TearDown() override { ImageLoader::setShared(nullptr); }

    std::unique_ptr<StandInService> service;
    QString episodeId;
    QTemporaryDir cache;
    std::unique_ptr<ImageLoader> images;
    QNetworkAccessManager network;
    StaticTokens tokens;
    std::shared_ptr<APIClient> client;
    std::unique_ptr<EngagementTracker> tracker;
    InMemoryUserDefaults defaults;
    ReadingProgressStore store { defaults, QStringLiteral("reader-1") };
    std::unique_ptr<ReaderViewModel> viewModel;
};

TEST_F(ReaderLongEpisode, StripRowsFarFromTheViewReleaseTheirPictures)
{
    constexpr int kPages = 120;
    ASSERT_NO_FATAL_FAILURE(open(kPages));

    QmlTestHarness qml;
    // Reading at a reader's pace: the lead a fast scroll takes (ReaderLayout's tests) stays out.
    QQuickItem* strip = qml.load(QStringLiteral("import MorviComic.Reader\nVerticalReaderView { scrollLeadMs: 0 }"), { 390, 844 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(strip);
    qml.settle();
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    const qreal viewport = flick->height();
    const qreal behind = strip->property("keepBehind").toReal();
    ASSERT_GT(strip->property("keepAhead").toReal(), behind) << "reading down, more is kept below than above";

    QQuickItem* zoomed = flick->property("contentItem").value<QQuickItem*>();
    const qreal leading = qml.find(QStringLiteral("startAdRow"))->height();
    // Where each page lies in the strip, from its size as the service gave it: 390 pixels wide
    // and as tall as that makes it, in whole pixels.
    const auto topOf = [&](int index) {
        qreal top = leading;
        const QList<ComicPage>& pages = viewModel->pagesModel()->pages();
        for (int i = 0; i < index; ++i)
            top += std::ceil(390 * reader::pageAspectRatio(pages[i].width, pages[i].height, 390) - 1e-6);
        return top;
    };

    // Reads a viewport at a time; at each stop the pictures in view arrive before it goes on.
    int mostPictures = 0;
    int mostDecoded = 0;
    int mostRows = 0;
    while (viewModel->currentPageIndex() < kPages - 1) {
        const qreal before = flick->property("contentY").toReal();
        const qreal end = std::max(0.0, flick->property("contentHeight").toReal() - viewport);
        flick->setProperty("contentY", std::min(before + viewport, end));
        qml.settle();
        QList<QQuickItem*> pictures;
        ASSERT_TRUE(qml.waitFor([&] {
            pictures.clear();
            collect(strip, QStringLiteral("pageImage"), pictures);
            return std::all_of(pictures.begin(), pictures.end(),
                [](QQuickItem* picture) { return picture->property("status").toInt() != 1; }); // not Loading
        }, 20'000)) << "pictures still loading at page " << viewModel->currentPageIndex();
        ASSERT_FALSE(pictures.isEmpty()) << "no picture in view at page " << viewModel->currentPageIndex();

        // A picture belongs to a row near the view: within the viewports kept ahead below it
        // (reading down: more while the strip moves fast) and those kept behind above it.
        const qreal ahead = strip->property("keptAhead").toReal();
        int decoded = 0;
        const QRectF view = QmlTestHarness::sceneRect(flick);
        for (QQuickItem* picture : std::as_const(pictures)) {
            const QRectF at = QmlTestHarness::sceneRect(picture);
            EXPECT_LT(at.top(), view.bottom() + ahead * viewport + 1) << "a row far below the view holds a picture";
            EXPECT_GT(at.bottom(), view.top() - behind * viewport - 1) << "a row far above the view holds a picture";
            const bool ready = picture->property("ready").toBool();
            decoded += ready ? 1 : 0;
            // Below the view while reading down, it has never been seen: no fade when it comes.
            if (ready && at.top() >= view.bottom()) {
                EXPECT_EQ(picture->opacity(), 1.0) << "a picture ahead of the view fades in unseen";
            }
        }
        mostPictures = std::max(mostPictures, int(pictures.size()));

        // The rows that are items sit where their pages lie, the page being read among them.
        QList<QQuickItem*> rows;
        collect(strip, QStringLiteral("pageRow"), rows);
        bool readRow = false;
        for (QQuickItem* row : std::as_const(rows)) {
            const int index = row->property("pageIndex").toInt();
            readRow = readRow || index == viewModel->currentPageIndex();
            EXPECT_NEAR(row->mapToItem(zoomed, QPointF(0, 0)).y(), topOf(index), 0.01) << "page " << index;
        }
        EXPECT_TRUE(readRow) << "no row for page " << viewModel->currentPageIndex();
        mostRows = std::max(mostRows, int(rows.size()));
        mostDecoded = std::max(mostDecoded, decoded);
        if (flick->property("contentY").toReal() == before) {
            ASSERT_TRUE(qml.waitFor([&] { return flick->property("contentHeight").toReal() - viewport > before; }, 20'000))
                << "stuck at page " << viewModel->currentPageIndex() << " of " << viewModel->pageCount();
        }
    }
    EXPECT_EQ(viewModel->pageCount(), kPages);
    // A handful of viewports. worth of rows at most, however long the episode.
    EXPECT_GT(mostDecoded, 0);
    EXPECT_LE(mostPictures, 10) << "pictures held at once";
    EXPECT_LE(mostRows, 10) << "row items at once";
    // Every page keeps its height, with or without a row item.
    QQuickItem* pageArea = qml.find(QStringLiteral("pageArea"));
    EXPECT_NEAR(pageArea->mapToItem(zoomed, QPointF(0, pageArea->height())).y(), topOf(kPages), 0.01);
}

} // namespace

// Turning pages in the pager shows each one's picture in the first frame the page is in, either
// way, even two turns in a row: the pages next in the direction of reading (and the one behind)
// were decoded while the one before was read. A picture fetched or decoded only when its page
// came would be missing there.
TEST_F(ReaderLongEpisode, PagerPagesAreDecodedBeforeTheyAreTurnedTo)
{
    constexpr int kPages = 40;
    constexpr int kOpenAt = 12;
    ASSERT_NO_FATAL_FAILURE(open(kPages));
    ASSERT_GT(viewModel->pageCount(), kOpenAt + 5);

    for (const Qt::Key key : { Qt::Key_PageDown, Qt::Key_PageUp }) {
        SCOPED_TRACE(key == Qt::Key_PageDown ? "forward" : "back");
        QmlTestHarness qml;
        // Nothing decoded from before: the pictures on disk take a decode to come back.
        ASSERT_TRUE(qml.waitFor([&] { return !images->isLoading(); }, 20'000));
        images->clearMemoryCache();
        viewModel->didViewPage(kOpenAt);
        QQuickItem* view = qml.load(QStringLiteral("import MorviComic.Reader\nHorizontalReaderView {}"), { 390, 844 },
            { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
        ASSERT_TRUE(view);
        qml.settle();
        QQuickItem* pager = qml.find(QStringLiteral("horizontalPager"));
        ASSERT_TRUE(pager);
        view->forceActiveFocus();
        const auto tabOf = [&](int page) -> QQuickItem* {
            QList<QQuickItem*> tabs;
            collect(pager, QStringLiteral("pageTab"), tabs);
            for (QQuickItem* tab : std::as_const(tabs)) {
                if (tab->property("pageIndex").toInt() == page)
                    return tab;
            }
            return nullptr;
        };
        const auto inPager = [&](QQuickItem* tab) {
            const QRectF shown = QmlTestHarness::sceneRect(tab).intersected(QmlTestHarness::sceneRect(pager));
            return shown.width() > 0 && shown.height() > 0;
        };

        // The status of each watched page's picture in the first frame showing any of the page.
        std::map<int, int> firstShown;
        QObject::connect(qml.window(), &QQuickWindow::beforeSynchronizing, view, [&] {
            for (auto& [page, status] : firstShown) {
                QQuickItem* tab = status < 0 ? tabOf(page) : nullptr;
                if (!tab || !inPager(tab))
                    continue;
                QList<QQuickItem*> pictures;
                collect(tab, QStringLiteral("imagePicture"), pictures);
                status = pictures.isEmpty() ? 0 : pictures[0]->property("status").toInt();
            }
        }, Qt::DirectConnection);

        int page = kOpenAt;
        const int step = key == Qt::Key_PageDown ? 1 : -1;
        ASSERT_TRUE(qml.waitFor([&] { return tabOf(page) && inPager(tabOf(page)); })) << "the pager did not open at page " << page;
        const auto boxOf = [&](int index) {
            const ComicPage& shown = viewModel->pagesModel()->pages().at(index);
            return ReaderPagerPrefetch::decodeBox(shown.width ? qreal(*shown.width) : -1, shown.height ? qreal(*shown.height) : -1,
                pager->size(), qml.window()->effectiveDevicePixelRatio());
        };
        const auto urlOf = [&](int index) { return ImageLoader::parseSource(viewModel->pagesModel()->pages().at(index).mediaUrl); };
        // One turn, then two at once twice (the second page slides in while the first is still
        // arriving). Opened reading forward, one page is kept behind for a turn back; after it,
        // back is the direction of reading.
        for (const int turns : { 1, 2, 2 }) {
            ASSERT_TRUE(qml.waitFor([&] { return !images->isLoading(); }, 20'000)) << "pictures still loading at page " << page;
            // Before the turns, the pages turned to are decoded at the size they will be shown.
            firstShown.clear();
            for (int i = 1; i <= turns; ++i) {
                const int next = page + i * step;
                EXPECT_FALSE(images->cachedImage(urlOf(next), boxOf(next)).isNull()) << "page " << next << " is not decoded ahead";
                firstShown[next] = -1;
            }
            for (int i = 0; i < turns; ++i)
                qml.keyClick(key);
            page += turns * step;
            ASSERT_TRUE(qml.waitFor([&] {
                QQuickItem* tab = tabOf(page);
                return viewModel->currentPageIndex() == page && tab
                    && std::abs(QmlTestHarness::sceneRect(tab).left() - QmlTestHarness::sceneRect(pager).left()) < 0.5;
            }, 10'000)) << "the pager did not come to page " << page;
            // The size decoded ahead is the size the page asks for.
            QList<QQuickItem*> pictures;
            collect(tabOf(page), QStringLiteral("imagePicture"), pictures);
            ASSERT_EQ(pictures.size(), 1);
            EXPECT_EQ(pictures[0]->property("sourceSize").toSize(), boxOf(page));
            for (const auto& [shown, status] : firstShown)
                EXPECT_EQ(status, 2) << "page " << shown << " came without its picture (status " << status << ")"; // Ready
        }
    }
}

namespace {

// The darkest a page's outer margin shows: its paper and its header band are light or coloured,
// the strip's ground black. A pixel row darker than this between two pages is the ground showing
// through (or a page edge blended with it).
constexpr int kDarkestPageEdge = 110;

int brightness(QRgb pixel)
{
    return std::max({ qRed(pixel), qGreen(pixel), qBlue(pixel) });
}

} // namespace

// The pages meet edge to edge in the pixels the window shows, at a phone's, a tablet's and a
// desktop's width and at whatever pixel ratio the screen has (the suite runs this once more at a
// fractional one): down a pixel column just inside each page's edges, where a page has only paper
// and its header band, no pixel between the first page in view and the last is the bare ground.
TEST_F(ReaderLongEpisode, PagesMeetWithoutASeamInThePixelsShown)
{
    ASSERT_NO_FATAL_FAILURE(open(40));
    for (const QSize size : { QSize(390, 844), QSize(1180, 820), QSize(1920, 1080) }) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        QmlTestHarness qml;
        // On the reader's own ground, as the reader screen lays the strip.
        QQuickItem* strip = qml.load(QStringLiteral(
                                         "import QtQuick\nimport MorviUI\nimport MorviComic.Reader\n"
                                         "Rectangle { required property ReaderViewModel viewModel; color: MorviColors.readerBackground\n"
                                         "    VerticalReaderView { anchors.fill: parent; viewModel: parent.viewModel } }"),
            size, { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
        ASSERT_TRUE(strip);
        qml.settle();
        QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
        const qreal viewport = flick->height();
        const qreal ratio = qml.window()->effectiveDevicePixelRatio();
        int boundariesSeen = 0;
        // Two thirds of a screen a step, so every boundary between the first pages passes through
        // the view, until eight have been seen.
        for (int step = 0; boundariesSeen < 8 && step < 40; ++step) {
            flick->setProperty("contentY", std::min(step * std::round(viewport * 2 / 3),
                std::max(0.0, flick->property("contentHeight").toReal() - viewport)));
            qml.settle();
            QList<QQuickItem*> rows;
            const QRectF view = QmlTestHarness::sceneRect(flick);
            ASSERT_TRUE(qml.waitFor([&] {
                QList<QQuickItem*> all;
                collect(strip, QStringLiteral("pageRow"), all);
                rows.clear();
                for (QQuickItem* row : std::as_const(all)) {
                    if (QmlTestHarness::sceneRect(row).intersects(view))
                        rows.append(row);
                }
                return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [](QQuickItem* row) {
                    auto* picture = row->findChild<QQuickItem*>(QStringLiteral("pageImage"));
                    return picture && picture->property("ready").toBool() && picture->opacity() == 1.0;
                });
            }, 20'000)) << "pictures in view never all showed at step " << step;
            std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
                return a->property("pageIndex").toInt() < b->property("pageIndex").toInt();
            });
            boundariesSeen += int(rows.size()) - 1;

            const QImage frame = qml.grab();
            ASSERT_FALSE(frame.isNull());
            // Every pixel row from the first page in view to the last belongs to a page, and just
            // inside that page's edges it shows the page, not the ground.
            std::vector<QRectF> rects;
            for (QQuickItem* row : std::as_const(rows))
                rects.push_back(QmlTestHarness::sceneRect(row));
            const int top = int(std::ceil(std::max(rects.front().top(), view.top()) * ratio));
            const int bottom = std::min(int(std::floor(std::min(rects.back().bottom(), view.bottom()) * ratio)), frame.height()) - 1;
            for (int y = top; y <= bottom; ++y) {
                const qreal at = (y + 0.5) / ratio;
                const auto page = std::find_if(rects.begin(), rects.end(), [at](const QRectF& r) { return r.top() <= at && at < r.bottom(); });
                ASSERT_NE(page, rects.end()) << "no page at pixel row " << y << " (step " << step << ")";
                const int index = rows[int(page - rects.begin())]->property("pageIndex").toInt();
                for (const int x : { int(std::ceil(page->left() * ratio)) + 3, int(std::floor(page->right() * ratio)) - 4 }) {
                    ASSERT_GE(brightness(frame.pixel(x, y)), kDarkestPageEdge)
                        << "the ground shows at pixel row " << y << ", column " << x << ", in page " << index << " (pixel ratio "
                        << ratio << ", step " << step << ")";
                }
            }
        }
        EXPECT_GE(boundariesSeen, 8) << "too few page boundaries passed through the view";
    }
}

namespace {

// Darker than anything the strip means to show where a page is: a page's placeholder is a grey of
// 15 on the black ground, and a picture fades in over it. The stand-in's pages have no pixel this
// dark either (their ink is a colour of brightness 90).
constexpr int kBareGround = 10;

// The share of the pixels inside the pages in view (a few pixels in from their edges) that show
// the bare ground, every second pixel read.
double bareShare(const QImage& frame, qreal ratio, const QList<QRectF>& pages, const QRectF& view)
{
    qint64 bare = 0;
    qint64 all = 0;
    for (const QRectF& page : pages) {
        const QRectF shown = page.intersected(view);
        if (shown.isEmpty())
            continue;
        const int top = int(std::ceil(shown.top() * ratio));
        const int bottom = std::min(int(std::floor(shown.bottom() * ratio)), frame.height());
        const int left = int(std::ceil(shown.left() * ratio)) + 3;
        const int right = std::min(int(std::floor(shown.right() * ratio)) - 3, frame.width());
        for (int y = top; y < bottom; y += 2) {
            for (int x = left; x < right; x += 2) {
                ++all;
                bare += brightness(frame.pixel(x, y)) < kBareGround ? 1 : 0;
            }
        }
    }
    return all > 0 ? double(bare) / double(all) : 0;
}

} // namespace

// Paged through fast on a desktop's window (thirty Page Downs, one a frame, into pages whose
// pictures are still on their way), the pages in view never show the bare black ground: not
// while a picture is on its way (the page's placeholder stands), not in the frame its picture
// arrives in, and not while it fades in. Every picture arriving in view is looked at in the frame
// it arrives in; frames of the fades are looked at as they come.
TEST_F(ReaderLongEpisode, AFastMoveIntoPagesStillLoadingNeverShowsTheBareGround)
{
    ASSERT_NO_FATAL_FAILURE(open(60));
    QmlTestHarness qml;
    QQuickItem* root = qml.load(QStringLiteral(
                                    "import QtQuick\nimport MorviUI\nimport MorviComic.Reader\n"
                                    "Rectangle { required property ReaderViewModel viewModel; color: MorviColors.readerBackground\n"
                                    "    VerticalReaderView { objectName: \"reader\"; anchors.fill: parent; viewModel: parent.viewModel } }"),
        { 1180, 820 }, { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(root);
    qml.settle();
    QQuickItem* reader = qml.find(QStringLiteral("reader"));
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    ASSERT_TRUE(reader && flick);
    const qreal ratio = qml.window()->effectiveDevicePixelRatio();
    const QRectF view = QmlTestHarness::sceneRect(flick);

    const auto rowsInView = [&] {
        QList<QQuickItem*> all;
        collect(root, QStringLiteral("pageRow"), all);
        QList<QQuickItem*> shown;
        for (QQuickItem* row : std::as_const(all)) {
            if (QmlTestHarness::sceneRect(row).intersects(view))
                shown.append(row);
        }
        return shown;
    };
    const auto pictureOf = [](QQuickItem* row) { return row->findChild<QQuickItem*>(QStringLiteral("pageImage")); };
    const auto allShown = [&] {
        const QList<QQuickItem*> rows = rowsInView();
        return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [&](QQuickItem* row) {
            QQuickItem* picture = pictureOf(row);
            return picture && picture->property("ready").toBool() && picture->opacity() == 1.0;
        });
    };
    ASSERT_TRUE(qml.waitFor(allShown, 20'000)) << "the first pages never showed";

    double worst = 0;
    QString worstAt;
    int arrivals = 0;
    int fadingFrames = 0;
    const auto look = [&](const char* when) {
        QList<QRectF> pages;
        bool fading = false;
        for (QQuickItem* row : rowsInView()) {
            pages.append(QmlTestHarness::sceneRect(row));
            QQuickItem* picture = pictureOf(row);
            fading = fading || (picture && picture->property("ready").toBool() && picture->opacity() < 1.0);
        }
        fadingFrames += fading ? 1 : 0;
        const QImage frame = qml.grab();
        ASSERT_FALSE(frame.isNull());
        const double share = bareShare(frame, ratio, pages, view);
        if (share > worst) {
            worst = share;
            worstAt = QStringLiteral("%1, at page %2").arg(QLatin1String(when)).arg(viewModel->currentPageIndex() + 1);
        }
    };
    // Each picture as it arrives in view: looked at in the turn of events it arrives in, before
    // its fade has moved on. The watch ends before what it counts into.
    QSet<QObject*> watched;
    QObject watching;
    const auto watchArrivals = [&] {
        QList<QQuickItem*> pictures;
        collect(root, QStringLiteral("pageImage"), pictures);
        for (QQuickItem* picture : std::as_const(pictures)) {
            if (watched.contains(picture))
                continue;
            watched.insert(picture);
            const QPointer<QQuickItem> guard = picture;
            QObject::connect(qobject_cast<ImageItem*>(picture), &ImageItem::statusChanged, &watching, [&, guard] {
                if (!guard || guard->property("status").toInt() != ImageItem::Ready || !guard->parentItem()->property("inView").toBool())
                    return;
                ++arrivals;
                QMetaObject::invokeMethod(&watching, [&] { look("a picture arriving"); }, Qt::QueuedConnection);
            });
        }
    };

    reader->forceActiveFocus();
    for (int press = 0; press < 30; ++press) {
        qml.keyClick(Qt::Key_PageDown);
        watchArrivals();
        look("paging");
    }
    EXPECT_TRUE(qml.waitFor([&] {
        watchArrivals();
        look("settling");
        return allShown() && !images->isLoading();
    }, 30'000)) << "the pictures in view never all showed";
    qml.settle();
    EXPECT_EQ(worst, 0.0) << "the bare ground showed over " << worst * 100 << " % of the pages in view (" << qPrintable(worstAt) << ")";
    EXPECT_GT(arrivals, 0) << "no picture arrived in view: the move did not reach pages still loading";
    EXPECT_GT(fadingFrames, 0) << "no frame looked at showed a picture fading in";
}

// The image host fails while the strip shows a stretch of an episode: every page there fails.
// Back in service, the service's first answer of any kind (here a reply of its API) asks them
// again at once and they come: their own waits, on a clock that does not move, could not have
// brought them. Failing again further on while the API goes on answering, each page is asked
// again once by the answers, not at each of them, and then waits its own time, which once passed
// brings it back.
TEST_F(ReaderLongEpisode, PicturesThatFailedComeBackAtTheServicesFirstAnswer)
{
    ASSERT_NO_FATAL_FAILURE(open(40, true));
    ASSERT_TRUE(service->injectFault(QStringLiteral("images"), 503, 100000));
    // Away from the start ad, whose picture is a download of its own.
    viewModel->didViewPage(10);
    std::chrono::milliseconds now { 0 };
    QmlTestHarness qml;
    QQuickItem* strip = qml.load(QStringLiteral("import MorviComic.Reader\nVerticalReaderView {}"), { 390, 844 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(strip);
    auto* recovery = qobject_cast<ReaderPictureRecovery*>(strip->property("pictureRecovery").value<QObject*>());
    ASSERT_TRUE(recovery);
    recovery->setClock([&now] { return now; });

    const auto count = [&](int status) {
        QList<QQuickItem*> pictures;
        collect(strip, QStringLiteral("pageImage"), pictures);
        return int(std::count_if(pictures.begin(), pictures.end(), [status](QQuickItem* p) { return p->property("status").toInt() == status; }));
    };
    const auto settled = [&] { return count(ImageItem::Loading) == 0 && !images->isLoading(); };
    ASSERT_TRUE(qml.waitFor([&] { return count(ImageItem::Error) > 0 && settled(); }, 20'000)) << "the pages did not fail";
    ASSERT_EQ(count(ImageItem::Ready), 0);

    EpisodeService episodes(client);
    const QString episodeId = viewModel->episodeId();
    ASSERT_TRUE(service->clearFaults());
    qml.settle();
    EXPECT_EQ(count(ImageItem::Ready), 0) << "asked again before the service answered";
    await(episodes.getEpisode(episodeId));
    EXPECT_TRUE(qml.waitFor([&] { return count(ImageItem::Error) == 0 && count(ImageItem::Ready) > 0 && settled(); }, 20'000))
        << "the service's first answer did not bring the pages back";

    ASSERT_TRUE(service->injectFault(QStringLiteral("images"), 503, 100000));
    QMetaObject::invokeMethod(strip, "scrollToPage", Q_ARG(QVariant, 17));
    ASSERT_TRUE(qml.waitFor([&] { return count(ImageItem::Error) > 0 && settled(); }, 20'000)) << "the pages further on did not fail";
    const int failed = count(ImageItem::Error);
    const qint64 before = service->requestCount(QStringLiteral("images"));
    for (int answer = 0; answer < 4; ++answer) {
        await(episodes.getEpisode(episodeId));
        qml.settle();
        ASSERT_TRUE(qml.waitFor(settled, 20'000));
    }
    const qint64 asked = service->requestCount(QStringLiteral("images")) - before;
    EXPECT_LE(asked, failed) << "the failing host was asked again at every answer";
    // Each waits its own time now.
    QList<QQuickItem*> pictures;
    collect(strip, QStringLiteral("pageImage"), pictures);
    for (QQuickItem* picture : std::as_const(pictures)) {
        if (picture->property("status").toInt() == ImageItem::Error) {
            EXPECT_GT(recovery->waitOf(picture->property("source").toString()).count(), 0) << "a failed page waits for nothing";
        }
    }

    ASSERT_TRUE(service->clearFaults());
    now += std::chrono::milliseconds(recovery->longestDelay());
    recovery->askWhatIsDue();
    EXPECT_TRUE(qml.waitFor([&] { return count(ImageItem::Error) == 0 && settled(); }, 20'000))
        << "the pages did not come back once their own waits had passed";
}

// A page taller than a renderer takes in one texture (720 × 30,000 against OpenGL's 16,384 rows),
// read in the strip on a desktop's window, where it is shown at its own pixels. Far down it, past
// row 16,384, the window shows the page's own pixels, not the page squeezed into one texture and
// stretched back. Read through from top to bottom, the page shows wherever the view stands, and
// only the tiles of it near the view are decoded and held, never the whole page. (The suite runs
// this once more on OpenGL, where a texture has that limit; the software renderer has none.)
TEST_F(ReaderLongEpisode, AVeryTallPageIsSharpAllTheWayDownAndHeldOnlyNearTheView)
{
    constexpr int kTall = 30000;
    constexpr int kTallPage = 2; // the third page is the tall one
    ASSERT_NO_FATAL_FAILURE(open(12, true, { QStringLiteral("--tall-page-height"), QString::number(kTall) }));
    ASSERT_EQ(viewModel->pagesModel()->pages().at(kTallPage).height, kTall);

    QmlTestHarness qml;
    QQuickItem* strip = qml.load(QStringLiteral(
                                     "import QtQuick\nimport MorviUI\nimport MorviComic.Reader\n"
                                     "Rectangle { required property ReaderViewModel viewModel; color: MorviColors.readerBackground\n"
                                     "    VerticalReaderView { anchors.fill: parent; viewModel: parent.viewModel } }"),
        { 1920, 1080 }, { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(strip);
    qml.settle();
    QQuickItem* view = strip->childItems().value(0); // the strip on its ground
    ASSERT_TRUE(view);
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    const qreal viewport = flick->height();
    const qreal ratio = qml.window()->effectiveDevicePixelRatio();
    QMetaObject::invokeMethod(view, "scrollToPage", Q_ARG(QVariant, kTallPage));
    qml.settle();
    const qreal top = flick->property("contentY").toReal();

    const auto tallPicture = [&]() -> ImageItem* {
        QList<QQuickItem*> rows;
        collect(strip, QStringLiteral("pageRow"), rows);
        for (QQuickItem* row : std::as_const(rows)) {
            if (row->property("pageIndex").toInt() == kTallPage)
                return row->findChild<ImageItem*>(QStringLiteral("pageImage"));
        }
        return nullptr;
    };
    // Whether the page shows in every pixel row of the view: just inside its left edge it has
    // only paper and its header band, never the ground.
    const auto pageShows = [&](ImageItem* picture) {
        const QImage frame = qml.grab();
        const QRectF at = QmlTestHarness::sceneRect(picture).intersected(QmlTestHarness::sceneRect(flick));
        const int x = int(std::ceil(at.left() * ratio)) + 3;
        for (int y = int(std::ceil(at.top() * ratio)); y < std::min(int(std::floor(at.bottom() * ratio)), frame.height()); ++y) {
            if (brightness(frame.pixel(x, y)) < kDarkestPageEdge)
                return false;
        }
        return true;
    };
    // Puts the view `rows` device pixels down the tall page and waits for the page to show there
    // (the frames drawn meanwhile ask for the tiles it lacks).
    const auto showRow = [&](qreal rows) -> ImageItem* {
        flick->setProperty("contentY", top + rows / ratio);
        qml.settle();
        ImageItem* picture = nullptr;
        const bool shown = qml.waitFor([&] {
            picture = tallPicture();
            return picture && picture->status() == ImageItem::Ready && picture->opacity() == 1.0 && !images->isLoading()
                && pageShows(picture);
        }, 20'000);
        return shown ? picture : nullptr;
    };

    // Through the page a screen at a time: it shows wherever the view stands, from tiles of its
    // own pixels near the view.
    const qint64 wholePage = qint64(720) * kTall * 4;
    qint64 mostBytes = 0;
    for (qreal rows = 0; rows < kTall; rows += viewport * ratio) {
        ImageItem* picture = showRow(rows);
        ASSERT_TRUE(picture) << "the tall page never showed in the view " << rows << " rows down";
        mostBytes = std::max(mostBytes, picture->image().sizeInBytes() + picture->tileBytesHeld());
    }
    // The view with a screen's height around it above and below, in tiles of 2,048 rows: four
    // at most, a fraction of the whole page.
    EXPECT_GT(mostBytes, 0);
    EXPECT_LE(mostBytes, qint64(4) * 720 * 2048 * 4) << "picture bytes held at once, of " << wholePage << " for the whole page";

    // Past row 16,384: the page's own pixels, row for row.
    constexpr int kBand = 600;
    const int firstRow = 20'000;
    ImageItem* picture = showRow(firstRow);
    ASSERT_TRUE(picture);
    const QImage frame = qml.grab();
    const QPointF origin = QmlTestHarness::sceneRect(picture).topLeft() * ratio;
    const int frameTop = int(std::lround(origin.y())) + firstRow;
    ASSERT_LE(frameTop + kBand, frame.height());
    const QImage shown = frame.copy(int(std::lround(origin.x())), frameTop, 720, kBand).convertToFormat(QImage::Format_RGB32);

    const QString file = service->dataDir() + QStringLiteral("/images/pages/%1/%2.jpg").arg(episodeId).arg(kTallPage + 1);
    QImageReader sourceReader(file);
    constexpr int kAround = 64;
    sourceReader.setClipRect(QRect(0, firstRow - kAround, 720, kBand + 2 * kAround));
    const QImage around = sourceReader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(around.size(), QSize(720, kBand + 2 * kAround)) << qPrintable(sourceReader.errorString());
    const QImage source = around.copy(0, kAround, 720, kBand);
    // What a renderer that takes 16,384 rows at most draws from one texture.
    const int squeezedRows = int(std::lround(around.height() * 16384.0 / kTall));
    const QImage smeared = around.scaled(720, squeezedRows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .scaled(720, around.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .copy(0, kAround, 720, kBand);
    const double sharp = differingShare(shown, source);
    const double blurred = differingShare(smeared, source);
    EXPECT_LT(sharp, 0.001) << "the page's rows past 16,384 differ from its own pixels";
    EXPECT_GT(blurred, 0.01) << "the rows compared have too little detail to tell a smeared page";
}

// The same page in the pager on a desktop's window: fitted whole into the window (26 × 1,080
// points), it is decoded at that size, far within any texture, and shows the page scaled down
// from its own pixels: no tile, no squeeze.
TEST_F(ReaderLongEpisode, AVeryTallPageInThePagerIsItsWholeFittedPicture)
{
    constexpr int kTall = 30000;
    constexpr int kTallPage = 2;
    ASSERT_NO_FATAL_FAILURE(open(12, true, { QStringLiteral("--tall-page-height"), QString::number(kTall) }));
    viewModel->didViewPage(kTallPage);
    QmlTestHarness qml;
    QQuickItem* view = qml.load(QStringLiteral("import MorviComic.Reader\nHorizontalReaderView {}"), { 1920, 1080 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(view);
    qml.settle();
    ImageItem* picture = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        QList<QQuickItem*> tabs;
        collect(view, QStringLiteral("pageTab"), tabs);
        for (QQuickItem* tab : std::as_const(tabs)) {
            if (tab->property("pageIndex").toInt() == kTallPage)
                picture = tab->findChild<ImageItem*>(QStringLiteral("imagePicture"));
        }
        return picture && picture->status() == ImageItem::Ready && picture->property("opacity").toReal() == 1.0
            && viewModel->currentPageIndex() == kTallPage;
    }, 20'000)) << "the tall page never showed in the pager";
    qml.settle();
    const qreal ratio = qml.window()->effectiveDevicePixelRatio();
    EXPECT_FALSE(picture->tiledSize().isValid());
    const QRectF at = QmlTestHarness::sceneRect(picture);
    EXPECT_NEAR(at.height(), 1080, 1);
    // Decoded to cover the page's place in whole pixels: a few rows over it at most.
    const QRect drawn(QPoint(int(std::ceil(at.left() * ratio)), int(std::ceil(at.top() * ratio))),
        QPoint(int(std::floor(at.right() * ratio)) - 1, int(std::floor(at.bottom() * ratio)) - 1));
    EXPECT_GE(picture->image().height(), drawn.height());
    EXPECT_LE(picture->image().height(), drawn.height() + 8) << "decoded at the size it is shown";

    const QImage frame = qml.grab();
    const QImage shown = frame.copy(drawn).convertToFormat(QImage::Format_RGB32);
    const QSize pixels = drawn.size();
    const QString file = service->dataDir() + QStringLiteral("/images/pages/%1/%2.jpg").arg(episodeId).arg(kTallPage + 1);
    const QImage source = QImage(file).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), source.size());
    EXPECT_LT(meanDifference(shown, source), 6.0) << "the pager does not show the page's own picture scaled down";
}
