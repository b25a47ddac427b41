// The reader against the stand-in, offscreen, beside the plainest way to show the same pages:
//
//  open    open → the first frame painted with a page's picture in it, and open → the first frame
//          with that picture fully faded in, with 100 ms added to every reply of the stand-in.
//  scroll  a 999-page episode of tall pages, read top to bottom by synthesised input at a steady
//          rate: wheel events down to page 300, then arrow keys back 40 pages and down again,
//          then faster wheel events to the last page. Per frame: what it cost the GUI thread
//          (its CPU time, so a busy machine stretches it less than wall time) and the time from
//          the input event to the frame that shows it; frames with a page in view but no picture
//          on it ("blank") and with a picture still fading in. Resident memory at pages 10, 200
//          and 999 and the peak up to page 300. Pictures fetched from the network and decoded
//          again while scrolling back and forth.
//
// The same scroll runs over the anchor: a plain ListView of asynchronous Images of the same pages
// (same stand-in, same width, same row heights, same renderer), each in a process of its own,
// interleaved with the reader's (reader, anchor, anchor, reader, ...) so both see the same machine.
//
//   bench_reader [--runs 5] [--opens 6] [--pages 999] [--step 60] [--only open|scroll]
//                [--service path/to/morvi-service]
//
// Every run is a fresh process (a cold start, memory not shaped by an earlier run) with its own
// stand-in; the summary gives the median and the range over the runs, and the load average.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "MorviUI/ImageLoader.h"
#include "Morvi_Comic/Reader/ReaderLayout.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_ReaderPlugin)

using namespace morvi;

namespace {

constexpr int kTickMs = 16; // one input event per display frame

// Waits in an event loop of its own, looking every 2 ms: spinning would take a core from the
// decoders and the stand-in, and only a running loop deletes what was handed to deleteLater().
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    bool ok = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        ok = done();
        if (ok || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    tick.start(2);
    loop.exec();
    return ok;
}

// Runs the event loop until `deadline` on `clock`, sleeping in between (no polling).
void runUntil(const QElapsedTimer& clock, qint64 deadline)
{
    const qint64 left = deadline - clock.elapsed();
    if (left <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 procStatusKb(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

// The value at fraction `p` of the sorted values (nearest rank); the median of an even count is
// the mean of the middle two.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    if (p == 0.5 && values.size() % 2 == 0)
        return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

class StandIn {
public:
    bool start(const QString& program, int longPages)
    {
        m_process.setProgram(program);
        m_process.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--admin"),
            QStringLiteral("--print-config"), QStringLiteral("--comics"), QStringLiteral("20"),
            QStringLiteral("--long-strip-pages"), QString::number(longPages), QStringLiteral("--demo-user"),
            QStringLiteral("bench:password123") });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10'000))
            return false;
        if (!waitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 120'000))
            return false;
        const QJsonObject settings = QJsonDocument::fromJson(m_process.readLine()).object();
        baseUrl = QUrl(settings.value(QStringLiteral("baseUrl")).toString());
        apiKey = settings.value(QStringLiteral("apiKey")).toString();
        signingKey = QByteArray::fromHex(settings.value(QStringLiteral("signingKeyHex")).toString().toLatin1());
        adHost = QUrl(settings.value(QStringLiteral("adHost")).toString());
        m_admin = settings.value(QStringLiteral("adminUrl")).toString();
        return baseUrl.isValid() && !m_admin.isEmpty();
    }
    ~StandIn()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5'000))
                m_process.kill();
        }
    }

    QJsonObject admin(const QByteArray& verb, const QString& path, const QJsonObject& body = {})
    {
        QNetworkRequest request(QUrl(m_admin + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = m_network.sendCustomRequest(request, verb,
            verb == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
        waitFor([&] { return reply->isFinished(); }, 10'000);
        const QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return result;
    }
    qint64 count(const QString& route)
    {
        return admin("GET", QStringLiteral("/counts")).value(QStringLiteral("routes")).toObject().value(route).toInteger();
    }

    QUrl baseUrl;
    QString apiKey;
    QByteArray signingKey;
    QUrl adHost;

private:
    QProcess m_process;
    QString m_admin;
    QNetworkAccessManager m_network;
};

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

struct Reader {
    InMemoryUserDefaults defaults;
    ReadingProgressStore store { defaults };
    // The window (with the screen in it) goes before the view model it shows.
    std::unique_ptr<ReaderViewModel> viewModel;
    std::unique_ptr<QQuickWindow> window;
};

// The anchor: the plainest list of the same pages. Qt's own Image loads and decodes them
// asynchronously through the engine's network manager; nothing is added to help it.
constexpr char kAnchorQml[] = R"(
import QtQuick
ListView {
    id: list
    objectName: "anchorList"
    function addPages(pages) { for (const page of pages) model.append(page) }
    model: ListModel {}
    boundsBehavior: Flickable.StopAtBounds
    focus: true
    Keys.onDownPressed: list.contentY = Math.min(list.contentY + list.height * 0.1, list.originY + Math.max(list.contentHeight - list.height, 0))
    Keys.onUpPressed: list.contentY = Math.max(list.contentY - list.height * 0.1, list.originY)
    delegate: Item {
        id: row
        required property string mediaUrl
        required property real ratio
        objectName: "pageRow"
        width: ListView.view.width
        height: width * ratio
        Image {
            objectName: "pageImage"
            anchors.fill: parent
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            sourceSize.width: width
            source: row.mediaUrl
        }
    }
}
)";

// What one view offers the scroll: which page is read, and for the frame being made whether a
// page row in view has no picture or a picture still fading in.
struct ViewUnderTest {
    QQuickItem* flickable = nullptr;
    std::function<int()> pageInView;
    std::function<int()> loadedPages;
    // Rows intersecting the viewport.
    std::function<std::vector<QQuickItem*>()> rowsInView;
    std::function<bool(QQuickItem* row)> pictureShown;
    std::function<bool(QQuickItem* row)> pictureFading;
    std::function<void()> onTick; // the anchor's paging
    std::function<bool()> idle;   // nothing on its way for the rows in view
};

bool intersectsViewport(QQuickItem* row, QQuickItem* viewport)
{
    const QRectF rect = row->mapRectToItem(viewport, QRectF(0, 0, row->width(), row->height()));
    return rect.bottom() > 0.5 && rect.top() < viewport->height() - 0.5 && rect.height() > 0;
}

// The anchor's paging, as plain as the list: the next 25 pages when within 5 of the end.
struct AnchorPaging {
    QQuickItem* list = nullptr;
    std::shared_ptr<EpisodeService> episodes;
    QString episodeId;
    std::optional<QString> next;
    bool fetching = false;
    int loaded = 0;
};

QCoro::Task<> fetchAnchorPages(AnchorPaging* paging, std::optional<QString> token)
{
    paging->fetching = true;
    try {
        const ComicPagesListData batch = co_await paging->episodes->getComicPages(paging->episodeId, ReaderViewModel::kPageBatchSize, token);
        QVariantList pages;
        for (const ComicPage& page : batch.pages) {
            pages.append(QVariantMap { { QStringLiteral("mediaUrl"), page.mediaUrl },
                { QStringLiteral("ratio"), reader::pageAspectRatio(page.width, page.height, 390) } });
        }
        QMetaObject::invokeMethod(paging->list, "addPages", Q_ARG(QVariant, QVariant(pages)));
        paging->loaded += int(batch.pages.size());
        paging->next = batch.nextPageToken;
    } catch (...) {
    }
    paging->fetching = false;
}

struct FrameStats {
    std::vector<double> cost;    // GUI-thread CPU ms from one swapped frame to the next
    std::vector<double> latency; // wall ms from an input event to the frame that showed it
    qint64 frames = 0;
    qint64 blank = 0;
    qint64 fading = 0;
};

// One measurement in this process, printed as "RESULT name=value ..." lines.
int measure(const QString& servicePath, int longPages, int opens, qreal step, const QString& what)
{
    QTemporaryDir cacheDir;
    StandIn service;
    if (!service.start(servicePath, longPages)) {
        std::fprintf(stderr, "bench_reader: the stand-in did not start (build morvi-service or pass --service)\n");
        return 1;
    }
    const QString access = service.admin("POST", QStringLiteral("/tokens"), { { QStringLiteral("username"), QStringLiteral("bench") } })
                               .value(QStringLiteral("accessToken")).toString();

    ImageLoader::Options imageOptions;
    imageOptions.diskCacheDirectory = cacheDir.path() + QStringLiteral("/images");
    ImageLoader images(imageOptions);
    ImageLoader::setShared(&images);

    QNetworkAccessManager network;
    StaticTokens tokens;
    tokens.token = access;
    auto client = std::make_shared<APIClient>(service.baseUrl, service.apiKey, service.signingKey, &network, &tokens);
    auto episodes = std::make_shared<EpisodeService>(client);
    auto history = std::make_shared<ReadingHistoryService>(client);
    auto ads = std::make_shared<AdService>(service.adHost, &network);
    EngagementTracker tracker(*client, std::chrono::seconds(3));

    // The long episode: the first episode of the comic whose first episode has that many pages.
    // Its first batch is asked for once here, so that the stand-in's own first build of that
    // list is not counted as the view's.
    QString episodeId;
    for (int seq = 1; seq <= 20 && episodeId.isEmpty(); ++seq) {
        const QString id = QStringLiteral("ep-%1-001").arg(seq, 4, 10, QLatin1Char('0'));
        std::optional<Episode> episode;
        auto task = [](std::shared_ptr<EpisodeService> service, QString id, std::optional<Episode>* out) -> QCoro::Task<> {
            try {
                *out = co_await service->getEpisode(id);
                if (out->has_value())
                    (void)co_await service->getComicPages(id, ReaderViewModel::kPageBatchSize, std::nullopt);
            } catch (...) {
            }
        }(episodes, id, &episode);
        waitFor([&] { return task.isReady(); }, 30'000);
        if (episode && episode->pagesCount == longPages)
            episodeId = id;
    }
    if (episodeId.isEmpty()) {
        std::fprintf(stderr, "bench_reader: no episode of %d pages\n", longPages);
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const auto makeWindow = [] {
        auto window = std::make_unique<QQuickWindow>();
        window->resize(390, 844);
        window->show();
        return window;
    };
    const auto place = [](QQuickWindow& window, QQuickItem* item) {
        item->setParent(window.contentItem());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(390, 844));
    };
    const auto openReader = [&](Reader& reader) -> bool {
        ReaderViewModel::Dependencies dependencies;
        dependencies.episodeId = episodeId;
        dependencies.totalPages = longPages;
        dependencies.episodeService = episodes;
        dependencies.adService = ads;
        dependencies.engagementTracker = &tracker;
        dependencies.readingProgressStore = &reader.store;
        dependencies.readingHistoryService = history;
        dependencies.userDefaults = &reader.defaults;
        reader.viewModel = std::make_unique<ReaderViewModel>(std::move(dependencies));
        reader.window = makeWindow();
        // As the reader's cover does: the opening fetches go out before the items are made.
        reader.viewModel->startLoading();
        QQmlComponent component(&engine);
        component.setData("import MorviComic.Reader\nReaderView { loadOnAppear: false }", QUrl(QStringLiteral("qrc:/bench/Reader.qml")));
        QObject* object = component.createWithInitialProperties(
            { { QStringLiteral("viewModel"), QVariant::fromValue(reader.viewModel.get()) } });
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            std::fprintf(stderr, "bench_reader: %s\n", qPrintable(component.errorString()));
            return false;
        }
        place(*reader.window, item);
        return true;
    };
    const auto readerStrip = [](QQuickWindow& window) { return window.contentItem()->findChild<QQuickItem*>(QStringLiteral("verticalStrip")); };
    const auto readerRows = [](QQuickWindow& window) { return window.contentItem()->findChild<QQuickItem*>(QStringLiteral("pageRows")); };
    // Only the rows near the view are items: the row of a page, or null.
    const auto rowAt = [](QQuickItem* rows, int index) -> QQuickItem* {
        const int count = rows->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            if (row && row->property("pageIndex").toInt() == index)
                return row;
        }
        return nullptr;
    };
    // A reader row's picture and how far it has faded in: -1 without a picture.
    const auto readerPictureOpacity = [](QQuickItem* row) -> qreal {
        auto* image = row->findChild<QQuickItem*>(QStringLiteral("pageImage"));
        if (!image || !image->property("ready").toBool())
            return -1;
        auto* picture = image->findChild<QQuickItem*>(QStringLiteral("imagePicture"));
        return picture ? picture->opacity() : 1;
    };

    if (what == QLatin1String("open")) {
        // ---- open → first page painted and fully visible, 100 ms added to every reply ----
        service.admin("POST", QStringLiteral("/faults"),
            { { QStringLiteral("route"), QStringLiteral("*") }, { QStringLiteral("status"), 0 }, { QStringLiteral("delayMs"), 100 },
                { QStringLiteral("times"), 100000 } });
        QStringList painted;
        QStringList visible;
        for (int run = 0; run < opens; ++run) {
            // A loader of its own with empty caches: every open fetches its pictures.
            QTemporaryDir runCache;
            ImageLoader::Options runOptions = imageOptions;
            runOptions.diskCacheDirectory = runCache.path();
            ImageLoader runImages(runOptions);
            ImageLoader::setShared(&runImages);
            Reader reader;
            QElapsedTimer timer;
            timer.start();
            if (!openReader(reader))
                return 1;
            // What the next frame will show is settled when the scene graph synchronises; the
            // frame counts once it is swapped.
            qreal shownOpacity = -1;
            qint64 paintedAt = -1;
            qint64 visibleAt = -1;
            QObject::connect(reader.window.get(), &QQuickWindow::beforeSynchronizing, reader.window.get(), [&] {
                shownOpacity = -1;
                QQuickItem* strip = readerStrip(*reader.window);
                QQuickItem* rows = readerRows(*reader.window);
                if (!strip || !rows || !strip->isVisible())
                    return;
                const int page = reader.viewModel->currentPageIndex();
                for (int index = std::max(0, page - 1); index <= page + 1; ++index) {
                    QQuickItem* row = rowAt(rows, index);
                    if (row && intersectsViewport(row, strip))
                        shownOpacity = std::max(shownOpacity, readerPictureOpacity(row));
                }
            }, Qt::DirectConnection);
            QObject::connect(reader.window.get(), &QQuickWindow::frameSwapped, reader.window.get(), [&] {
                if (shownOpacity > 0 && paintedAt < 0)
                    paintedAt = timer.elapsed();
                if (shownOpacity >= 1 && visibleAt < 0)
                    visibleAt = timer.elapsed();
            });
            if (!waitFor([&] { return visibleAt >= 0; }, 30'000)) {
                std::fprintf(stderr, "bench_reader: the first page never showed\n");
                return 1;
            }
            painted.append(QString::number(paintedAt));
            visible.append(QString::number(visibleAt));
            reader.window.reset();
            ImageLoader::setShared(&images);
        }
        service.admin("DELETE", QStringLiteral("/faults"));
        std::printf("RESULT painted=%s visible=%s\n", qPrintable(painted.join(u',')), qPrintable(visible.join(u',')));
        return 0;
    }

    // ---- scroll the whole episode, in the reader or in the anchor ----
    const bool anchor = what == QLatin1String("anchor");
    const bool heapReport = qEnvironmentVariableIsSet("MORVI_BENCH_HEAP");
    if (heapReport)
        std::fprintf(stderr, "before the view: RSS %lld kB (peak so far %lld kB)\n", procStatusKb("VmRSS:"), procStatusKb("VmHWM:"));
    Reader reader;
    std::unique_ptr<QQuickWindow> anchorWindow;
    QQuickWindow* window = nullptr;
    ViewUnderTest view;
    AnchorPaging anchorPaging;
    std::optional<QCoro::Task<>> anchorFetch;
    if (!anchor) {
        if (!openReader(reader))
            return 1;
        window = reader.window.get();
        if (!waitFor([&] { return readerStrip(*window) && readerStrip(*window)->isVisible() && readerRows(*window); }, 30'000)) {
            std::fprintf(stderr, "bench_reader: the episode did not open\n");
            return 1;
        }
        QQuickItem* strip = readerStrip(*window);
        QQuickItem* rows = readerRows(*window);
        view.flickable = strip;
        view.pageInView = [&reader] { return int(reader.viewModel->currentPageIndex()); };
        view.loadedPages = [&reader] { return reader.viewModel->pageCount(); };
        view.rowsInView = [&reader, strip, rows, rowAt] {
            std::vector<QQuickItem*> inView;
            const int page = reader.viewModel->currentPageIndex();
            for (int index = std::max(0, page - 3); index <= page + 3; ++index) {
                QQuickItem* row = rowAt(rows, index);
                if (row && intersectsViewport(row, strip))
                    inView.push_back(row);
            }
            return inView;
        };
        view.pictureShown = [readerPictureOpacity](QQuickItem* row) { return readerPictureOpacity(row) > 0; };
        view.pictureFading = [readerPictureOpacity](QQuickItem* row) { return readerPictureOpacity(row) < 1; };
        view.idle = [&images] { return images.downloadsInFlight() == 0 && images.downloadsWaiting() == 0; };
    } else {
        anchorWindow = makeWindow();
        window = anchorWindow.get();
        QQmlComponent component(&engine);
        component.setData(kAnchorQml, QUrl(QStringLiteral("qrc:/bench/Anchor.qml")));
        auto* list = qobject_cast<QQuickItem*>(component.create());
        if (!list) {
            std::fprintf(stderr, "bench_reader: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        place(*window, list);
        anchorPaging.list = list;
        anchorPaging.episodes = episodes;
        anchorPaging.episodeId = episodeId;
        anchorFetch.emplace(fetchAnchorPages(&anchorPaging, std::nullopt));
        if (!waitFor([&] { return anchorPaging.loaded > 0; }, 30'000)) {
            std::fprintf(stderr, "bench_reader: the anchor did not open\n");
            return 1;
        }
        const auto indexAt = [list](qreal y) {
            int index = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 1), Q_ARG(qreal, y));
            return index;
        };
        view.flickable = list;
        view.pageInView = [list, indexAt] { return indexAt(list->property("contentY").toReal() + list->height() / 2); };
        view.loadedPages = [&anchorPaging] { return anchorPaging.loaded; };
        view.rowsInView = [list, indexAt] {
            std::vector<QQuickItem*> inView;
            const qreal top = list->property("contentY").toReal();
            const int first = indexAt(top + 1);
            const int last = indexAt(top + list->height() - 1);
            for (int index = std::max(0, first); index <= last; ++index) {
                QQuickItem* row = nullptr;
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
                if (row && intersectsViewport(row, list))
                    inView.push_back(row);
            }
            return inView;
        };
        view.pictureShown = [](QQuickItem* row) {
            auto* image = row->findChild<QQuickItem*>(QStringLiteral("pageImage"));
            return image && image->property("status").toInt() == 1; // Image.Ready
        };
        view.pictureFading = [](QQuickItem*) { return false; };
        view.onTick = [&, indexAt, list] {
            if (anchorPaging.fetching || !anchorPaging.next)
                return;
            if (indexAt(list->property("contentY").toReal() + list->height() / 2) >= anchorPaging.loaded - 5)
                anchorFetch.emplace(fetchAnchorPages(&anchorPaging, anchorPaging.next));
        };
        view.idle = [&] {
            const std::vector<QQuickItem*> rows = view.rowsInView();
            return std::all_of(rows.begin(), rows.end(), [&](QQuickItem* row) {
                auto* image = row->findChild<QQuickItem*>(QStringLiteral("pageImage"));
                return image && image->property("status").toInt() != 2; // not Image.Loading
            });
        };
    }
    QQuickItem* flickable = view.flickable;
    flickable->forceActiveFocus();
    if (!waitFor([&] {
            const std::vector<QQuickItem*> rows = view.rowsInView();
            return !rows.empty() && std::all_of(rows.begin(), rows.end(), view.pictureShown);
        }, 30'000)) {
        std::fprintf(stderr, "bench_reader: the first page never showed\n");
        return 1;
    }
    if (heapReport)
        std::fprintf(stderr, "first page shown: RSS %lld kB (peak so far %lld kB)\n", procStatusKb("VmRSS:"), procStatusKb("VmHWM:"));

    // ---- the frames ----
    QElapsedTimer clock;
    clock.start();
    FrameStats* stats = nullptr;
    qint64 bookkeepingNs = 0; // the bench's own work on the GUI thread, taken off the frame cost
    qint64 lastSwapCpu = -1;
    qint64 inputAt = -1;
    bool pendingBlank = false;
    bool pendingFading = false;
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        const qint64 start = threadCpuNs();
        pendingBlank = false;
        pendingFading = false;
        for (QQuickItem* row : view.rowsInView()) {
            if (!view.pictureShown(row))
                pendingBlank = true;
            else if (view.pictureFading(row))
                pendingFading = true;
        }
        bookkeepingNs += threadCpuNs() - start;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 cpu = threadCpuNs();
        if (stats && lastSwapCpu >= 0) {
            stats->cost.push_back(double(cpu - lastSwapCpu - bookkeepingNs) / 1e6);
            ++stats->frames;
            stats->blank += pendingBlank ? 1 : 0;
            stats->fading += pendingFading ? 1 : 0;
            if (inputAt >= 0)
                stats->latency.push_back(double(clock.nsecsElapsed() - inputAt) / 1e6);
        }
        inputAt = -1;
        lastSwapCpu = threadCpuNs();
        bookkeepingNs = 0;
    });

    const auto centre = [&] { return QPointF(flickable->width() / 2, flickable->height() / 2); };
    const auto sendWheel = [&](qreal pixels, Qt::ScrollPhase phase) {
        // A touchpad's wheel events: pixel deltas, as fine as the scroll asks for.
        const QPointF at = flickable->mapToScene(centre());
        QWheelEvent event(at, window->mapToGlobal(at.toPoint()), QPoint(0, int(-pixels)), QPoint(0, int(-pixels)), Qt::NoButton,
            Qt::NoModifier, phase, false, Qt::MouseEventSynthesizedByApplication);
        QCoreApplication::sendEvent(window, &event);
    };
    const auto sendKey = [&](int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
    };
    qint64 peakTo300 = 0;
    std::map<int, qint64> rssAt; // page → kB, measured once the view has settled there
    const auto settleAndMeasure = [&](int page) {
        stats = nullptr;
        waitFor([&] {
            const std::vector<QQuickItem*> rows = view.rowsInView();
            return view.idle() && std::all_of(rows.begin(), rows.end(), view.pictureShown);
        }, 10'000);
        runUntil(clock, clock.elapsed() + 300);
        rssAt[page] = procStatusKb("VmRSS:");
        if (heapReport) {
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "page %d: RSS %lld kB (peak so far %lld kB); malloc in use %zu kB, free in arenas %zu kB, mmapped %zu kB\n",
                page, rssAt[page], procStatusKb("VmHWM:"), heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024);
            // Where the rest lies: resident kB by mapping (libraries, heap, anonymous).
            QFile maps(QStringLiteral("/proc/self/smaps"));
            if (maps.open(QIODevice::ReadOnly)) {
                std::map<QByteArray, qint64> byName;
                QByteArray name;
                for (const QByteArray& line : maps.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
                        name = fields.size() >= 6 ? fields[5].mid(fields[5].lastIndexOf('/') + 1) : QByteArray("[anonymous]");
                    else if (fields.size() >= 2 && fields[0] == "Rss:")
                        byName[name] += fields[1].toLongLong();
                }
                std::vector<std::pair<qint64, QByteArray>> sorted;
                for (const auto& [mapping, kb] : byName)
                    sorted.emplace_back(kb, mapping);
                std::sort(sorted.rbegin(), sorted.rend());
                // MORVI_BENCH_HEAP=all lists every mapping of 64 kB or more, to set two views side by side.
                const bool all = qgetenv("MORVI_BENCH_HEAP") == "all";
                for (size_t i = 0; i < sorted.size() && (all ? sorted[i].first >= 64 : i < 12); ++i)
                    std::fprintf(stderr, "   %8lld kB %s\n", sorted[i].first, sorted[i].second.constData());
            }
        }
    };
    // Scrolls until the page in view reaches `target`, one input event a tick.
    const auto scroll = [&](int target, FrameStats* into, const std::function<void()>& input,
                            const std::function<void()>& restart = {}) {
        stats = into;
        qint64 due = clock.elapsed();
        qint64 stuckSince = -1;
        qreal lastY = flickable->property("contentY").toReal();
        while (true) {
            const int page = view.pageInView();
            const bool down = target > page;
            if (page == target)
                return true;
            for (const int mark : { 10, 200 }) {
                if (down && page >= mark && !rssAt.count(mark)) {
                    const qint64 start = threadCpuNs();
                    settleAndMeasure(mark);
                    stats = into;
                    bookkeepingNs += threadCpuNs() - start;
                    lastSwapCpu = -1; // the pause is no frame's cost
                    due = clock.elapsed();
                }
            }
            if (view.onTick)
                view.onTick();
            if (inputAt < 0)
                inputAt = clock.nsecsElapsed();
            input();
            const qreal y = flickable->property("contentY").toReal();
            if (y == lastY) {
                // At the end of what is loaded: the next batch is on its way.
                if (stuckSince < 0)
                    stuckSince = clock.elapsed();
                if (clock.elapsed() - stuckSince > 15'000) {
                    std::fprintf(stderr, "bench_reader: the scroll stopped at page %d of %d loaded (at %.0f of %.0f)\n", page,
                        view.loadedPages(), y, flickable->property("contentHeight").toReal());
                    return false;
                }
                if (restart && (clock.elapsed() - stuckSince) % 500 < kTickMs)
                    restart(); // a new gesture: one that hit the end of the content is over
            } else {
                stuckSince = -1;
            }
            lastY = y;
            due += kTickMs;
            runUntil(clock, due);
            if (clock.elapsed() > due + 10 * kTickMs)
                due = clock.elapsed(); // far behind: the rate restarts rather than bursting
        }
    };

    FrameStats wheelStats;
    FrameStats keyStats;
    FrameStats fastStats;
    sendWheel(0, Qt::ScrollBegin);
    const int firstStop = std::min(299, longPages - 1);
    const auto newGesture = [&] {
        sendWheel(0, Qt::ScrollEnd);
        sendWheel(0, Qt::ScrollBegin);
    };
    if (!scroll(firstStop, &wheelStats, [&] { sendWheel(step, Qt::ScrollUpdate); }, newGesture))
        return 1;
    sendWheel(0, Qt::ScrollEnd);
    peakTo300 = procStatusKb("VmHWM:");
    settleAndMeasure(firstStop);

    // Back and forth with the arrow keys: what comes back from memory, what is decoded again and
    // what is fetched again.
    const qint64 fetchesBefore = service.count(QStringLiteral("images"));
    const quint64 decodesBefore = images.decodesStarted();
    const int back = std::max(0, firstStop - 40);
    if (!scroll(back, &keyStats, [&] { sendKey(Qt::Key_Up); }) || !scroll(firstStop, &keyStats, [&] { sendKey(Qt::Key_Down); }))
        return 1;
    settleAndMeasure(firstStop);
    const qint64 refetches = service.count(QStringLiteral("images")) - fetchesBefore;
    const qint64 redecodes = anchor ? -1 : qint64(images.decodesStarted() - decodesBefore);

    // The rest of the episode, faster: memory, not frames.
    sendWheel(0, Qt::ScrollBegin);
    if (!scroll(longPages - 1, &fastStats, [&] { sendWheel(step * 5, Qt::ScrollUpdate); }, newGesture))
        return 1;
    sendWheel(0, Qt::ScrollEnd);
    settleAndMeasure(longPages - 1);

    const auto frames = [](const char* name, const FrameStats& s) {
        std::printf(" %s_frames=%lld %s_blank=%lld %s_fading=%lld %s_cost50=%.3f %s_cost99=%.3f %s_costmax=%.3f %s_lat50=%.2f "
                    "%s_lat99=%.2f",
            name, s.frames, name, s.blank, name, s.fading, name, percentile(s.cost, 0.5), name, percentile(s.cost, 0.99), name,
            percentile(s.cost, 1.0), name, percentile(s.latency, 0.5), name, percentile(s.latency, 0.99));
    };
    std::printf("RESULT rss10=%lld rss200=%lld rss300=%lld rss999=%lld peak300=%lld refetches=%lld redecodes=%lld", rssAt[10], rssAt[200],
        rssAt[firstStop], rssAt[longPages - 1], peakTo300, refetches, redecodes);
    frames("wheel", wheelStats);
    frames("keys", keyStats);
    frames("fast", fastStats);
    std::printf("\n");
    return 0;
}

// Runs `arguments` in a fresh process of this program and returns its RESULT values.
std::optional<QHash<QString, QString>> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0)
        return std::nullopt;
    QHash<QString, QString> values;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        for (const QByteArray& pair : line.mid(7).split(' ')) {
            const qsizetype equals = pair.indexOf('=');
            if (equals > 0)
                values.insert(QString::fromLatin1(pair.left(equals)), QString::fromLatin1(pair.mid(equals + 1)));
        }
    }
    return values;
}

QString spread(const std::vector<double>& values, const char* format)
{
    if (values.empty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QString::asprintf("%s (%s – %s)", qPrintable(QString::asprintf(format, percentile(values, 0.5))),
        qPrintable(QString::asprintf(format, *low)), qPrintable(QString::asprintf(format, *high)));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser parser;
    const QCommandLineOption serviceOption(QStringLiteral("service"), QStringLiteral("morvi-service binary"), QStringLiteral("path"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/morvi-service"));
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("pages of the long episode (at least 300 for every figure)"),
        QStringLiteral("n"), QStringLiteral("999"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("processes per measurement and view"), QStringLiteral("n"),
        QStringLiteral("5"));
    const QCommandLineOption opensOption(QStringLiteral("opens"), QStringLiteral("opens per process (the first is cold)"),
        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("points scrolled per input event (one a 16 ms tick)"),
        QStringLiteral("points"), QStringLiteral("60"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("open or scroll"), QStringLiteral("what"));
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("one measurement in this process"), QStringLiteral("what"));
    parser.addOptions({ serviceOption, pagesOption, runsOption, opensOption, stepOption, onlyOption, childOption });
    parser.process(app);
    const int longPages = std::clamp(parser.value(pagesOption).toInt(), 30, 999);
    const int opens = std::max(2, parser.value(opensOption).toInt());
    const qreal step = std::max(1.0, parser.value(stepOption).toDouble());
    if (parser.isSet(childOption))
        return measure(parser.value(serviceOption), longPages, opens, step, parser.value(childOption));

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString only = parser.value(onlyOption);
    const QStringList common { QStringLiteral("--service"), parser.value(serviceOption), QStringLiteral("--pages"),
        QString::number(longPages), QStringLiteral("--opens"), QString::number(opens), QStringLiteral("--step"), QString::number(step) };
    std::printf("bench_reader: %d runs each; %d pages; %g points an input event every %d ms; load average before %s\n", runs, longPages,
        step, kTickMs, loadAverage().constData());
    std::fflush(stdout);

    if (only.isEmpty() || only == QLatin1String("open")) {
        std::map<QString, std::vector<double>> cold;
        std::map<QString, std::vector<double>> warm;
        for (int run = 0; run < runs; ++run) {
            const auto values = runChild(common + QStringList { QStringLiteral("--child"), QStringLiteral("open") });
            if (!values)
                return 1;
            for (const QString& key : { QStringLiteral("painted"), QStringLiteral("visible") }) {
                const QStringList times = values->value(key).split(u',');
                for (qsizetype i = 0; i < times.size(); ++i)
                    (i == 0 ? cold : warm)[key].push_back(times[i].toDouble());
            }
        }
        std::printf("open, +100 ms per reply, median (range), ms:\n"
                    "   first frame painted with the page's picture: %s over %zu opens; first open of a process %s\n"
                    "   picture fully faded in (200 ms fade):        %s; first open of a process %s\n",
            qPrintable(spread(warm[QStringLiteral("painted")], "%.0f")), warm[QStringLiteral("painted")].size(),
            qPrintable(spread(cold[QStringLiteral("painted")], "%.0f")), qPrintable(spread(warm[QStringLiteral("visible")], "%.0f")),
            qPrintable(spread(cold[QStringLiteral("visible")], "%.0f")));
        std::printf("   load average %s\n", loadAverage().constData());
        std::fflush(stdout);
    }
    if (only.isEmpty() || only == QLatin1String("scroll")) {
        std::map<QString, std::map<QString, std::vector<double>>> figures; // view → name → runs
        const QStringList order[] = { { QStringLiteral("reader"), QStringLiteral("anchor") },
            { QStringLiteral("anchor"), QStringLiteral("reader") } };
        std::vector<double> ratios;
        for (int run = 0; run < runs; ++run) {
            QHash<QString, double> peaks;
            for (const QString& which : order[run % 2]) {
                const auto values = runChild(common + QStringList { QStringLiteral("--child"), which });
                if (!values)
                    return 1;
                for (auto it = values->cbegin(); it != values->cend(); ++it)
                    figures[which][it.key()].push_back(it.value().toDouble());
                peaks[which] = values->value(QStringLiteral("peak300")).toDouble();
            }
            ratios.push_back(peaks[QStringLiteral("reader")] / peaks[QStringLiteral("anchor")]);
            std::fprintf(stderr, "bench_reader: run %d of %d done, load average %s\n", run + 1, runs, loadAverage().constData());
        }
        const auto mb = [](const std::vector<double>& kb) {
            std::vector<double> out;
            for (double v : kb)
                out.push_back(v / 1024);
            return out;
        };
        std::vector<double> growth;
        const auto& r = figures[QStringLiteral("reader")];
        for (size_t i = 0; i < r.at(QStringLiteral("rss999")).size(); ++i)
            growth.push_back((r.at(QStringLiteral("rss999"))[i] - r.at(QStringLiteral("rss200"))[i]) / 1024);
        std::printf("scroll of %d pages, median (range) over %d runs of each view:\n", longPages, runs);
        for (const QString& which : { QStringLiteral("reader"), QStringLiteral("anchor") }) {
            auto& f = figures[which];
            std::printf("%s:\n   RSS MB at page 10 %s, 200 %s, 300 %s, %d %s; peak to page 300 %s\n", qPrintable(which),
                qPrintable(spread(mb(f[QStringLiteral("rss10")]), "%.1f")), qPrintable(spread(mb(f[QStringLiteral("rss200")]), "%.1f")),
                qPrintable(spread(mb(f[QStringLiteral("rss300")]), "%.1f")), longPages,
                qPrintable(spread(mb(f[QStringLiteral("rss999")]), "%.1f")), qPrintable(spread(mb(f[QStringLiteral("peak300")]), "%.1f")));
            for (const char* input : { "wheel", "keys", "fast" }) {
                const auto key = [&](const char* name) { return QStringLiteral("%1_%2").arg(QLatin1String(input), QLatin1String(name)); };
                std::printf("   %-5s frames %s; cost ms p50 %s, p99 %s, max %s; input→frame ms p50 %s, p99 %s; blank frames %s, "
                            "fading %s\n",
                    input, qPrintable(spread(f[key("frames")], "%.0f")), qPrintable(spread(f[key("cost50")], "%.2f")),
                    qPrintable(spread(f[key("cost99")], "%.2f")), qPrintable(spread(f[key("costmax")], "%.1f")),
                    qPrintable(spread(f[key("lat50")], "%.1f")), qPrintable(spread(f[key("lat99")], "%.1f")),
                    qPrintable(spread(f[key("blank")], "%.0f")), qPrintable(spread(f[key("fading")], "%.0f")));
            }
            std::printf("   back 40 pages and down again: %s pictures fetched again, %s decoded again\n",
                qPrintable(spread(f[QStringLiteral("refetches")], "%.0f")),
                which == QLatin1String("anchor") ? "(not counted by Qt's Image)" : qPrintable(spread(f[QStringLiteral("redecodes")], "%.0f")));
        }
        std::printf("goals: reader growth page 200 → %d %s MB (≤ 5); reader / anchor peak to page 300 %s (≤ 1.50); "
                    "reader blank frames at the wheel's rate %s (0)\n",
            longPages, qPrintable(spread(growth, "%.1f")), qPrintable(spread(ratios, "%.2f")),
            qPrintable(spread(r.at(QStringLiteral("wheel_blank")), "%.0f")));
    }
    std::printf("bench_reader: load average after %s\n", loadAverage().constData());
    return 0;
}
