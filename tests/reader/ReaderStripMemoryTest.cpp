// A long episode from the local stand-in read top to bottom in the vertical strip, with real
// pictures downloaded and decoded: however many pages have been read, only rows near the view
// are items and hold a picture; pages far from it keep their height and nothing else.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviUI/ImageLoader.h"
#include "Morvi_Comic/Reader/ReaderLayout.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "ReaderTestSupport.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(ReaderStripMemory, RowsFarFromTheViewReleaseTheirPictures)
{
    constexpr int kPages = 120;
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("reader:password123"), QStringLiteral("--long-strip-pages"),
        QString::number(kPages) });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const auto session = service.issueTokens(QStringLiteral("reader"));
    ASSERT_TRUE(session);

    QTemporaryDir cache;
    ImageLoader::Options options;
    options.diskCacheDirectory = cache.path();
    ImageLoader images(options);
    ImageLoader::setShared(&images);
    struct Unshare {
        ~Unshare() { ImageLoader::setShared(nullptr); }
    } unshare;

    QNetworkAccessManager network;
    StaticTokens tokens;
    tokens.token = session->accessToken;
    auto client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &network, &tokens);
    auto episodes = std::make_shared<EpisodeService>(client);
    EngagementTracker tracker(*client, 3s);
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults);

    // The stand-in gives the first strip comic's first episode that many pages.
    std::optional<Episode> chosen;
    for (int seq = 1; seq <= 20 && !chosen; ++seq) {
        const QString id = QStringLiteral("ep-%1-001").arg(seq, 4, 10, QLatin1Char('0'));
        const Episode episode = await(episodes->getEpisode(id));
        if (episode.pagesCount == kPages)
            chosen = episode;
    }
    ASSERT_TRUE(chosen) << "the stand-in has no episode of " << kPages << " pages";

    ReaderViewModel::Dependencies dependencies;
    dependencies.episodeId = chosen->id;
    dependencies.totalPages = kPages;
    dependencies.episodeService = episodes;
    dependencies.adService = std::make_shared<AdService>(service.adHost(), &network);
    dependencies.engagementTracker = &tracker;
    dependencies.readingProgressStore = &store;
    dependencies.readingHistoryService = std::make_shared<ReadingHistoryService>(client);
    dependencies.userDefaults = &defaults;
    auto viewModel = std::make_unique<ReaderViewModel>(std::move(dependencies));
    await(viewModel->load());
    ASSERT_FALSE(viewModel->hasError()) << qPrintable(viewModel->errorText());

    QmlTestHarness qml;
    QQuickItem* strip = qml.load(QStringLiteral("import MorviComic.Reader\nVerticalReaderView {}"), { 390, 844 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    ASSERT_TRUE(strip);
    qml.settle();
    QQuickItem* flick = qml.find(QStringLiteral("verticalStrip"));
    const qreal viewport = flick->height();
    const qreal ahead = strip->property("keepAhead").toReal();
    const qreal behind = strip->property("keepBehind").toReal();
    ASSERT_GT(ahead, behind) << "reading down, more is kept below than above";

    QQuickItem* zoomed = flick->property("contentItem").value<QQuickItem*>();
    const qreal leading = qml.find(QStringLiteral("startAdRow"))->height();
    // Where each page lies in the strip, from its size as the service gave it.
    const auto topOf = [&](int index) {
        qreal top = leading;
        const QList<ComicPage>& pages = viewModel->pagesModel()->pages();
        for (int i = 0; i < index; ++i)
            top += 390 * reader::pageAspectRatio(pages[i].width, pages[i].height, 390);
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
        // (reading down) and those kept behind above it.
        int decoded = 0;
        const QRectF view = QmlTestHarness::sceneRect(flick);
        for (QQuickItem* picture : std::as_const(pictures)) {
            const QRectF at = QmlTestHarness::sceneRect(picture);
            EXPECT_LT(at.top(), view.bottom() + ahead * viewport + 1) << "a row far below the view holds a picture";
            EXPECT_GT(at.bottom(), view.top() - behind * viewport - 1) << "a row far above the view holds a picture";
            const bool ready = picture->property("ready").toBool();
            decoded += ready ? 1 : 0;
            // Below the view while reading down, it has never been seen: no fade when it comes.
            if (ready && at.top() >= view.bottom())
                EXPECT_EQ(picture->opacity(), 1.0) << "a picture ahead of the view fades in unseen";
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
