// The reader against the stand-in, offscreen, beside the plainest way to show the same pages:
//
//  open    the reader opened as the app opens it (the launcher loads the reader's cover from its
//          file and builds it over the window): open → the first frame painted with a page's
//          picture in it, and open → the first frame with that picture fully faded in, with 100 ms
//          added to every reply of the stand-in; and the longest the window's thread was held up
//          meanwhile (the reader's items made on it included), which is how long a screen
//          reader's query waits.
//  scroll  a 400-page episode of tall pages (--pages), read top to bottom by synthesised input at
//          a steady rate: a notched mouse wheel over the first 12 pages (angle deltas only, no
//          phases: the run fails when it does not move the view), a touchpad's wheel events to
//          page 40, then arrow keys back 20 pages and down again, then touchpad events five times
//          as fast (a fling's pace, about 300 px a frame) to the last page. Per phase and frame:
//          what it cost the GUI thread (its CPU time, so a busy machine stretches it less than
//          wall time), the time from the input event to the frame that shows it, and how much of
//          the viewport it leaves without its picture (a fading picture counts by what is still
//          missing of it; see ScrollRun.h): the mean share, the frames with a quarter or more
//          unshown, the frames with a row in view without any picture ("blank") and with one
//          still fading in. Every sixth frame is read back in pixels: the unshown share the pixels
//          show beside the counters' for the same frames, frames where the ground shows
//          between two pages (a seam), and the share of the page column that is plain black
//          (the bare ground where a page is: no picture and no placeholder). Resident memory at pages 10, 200, 300 and the last,
//          whichever phase passes them, the peak to page 300 and over the run. Pictures fetched
//          from the network and decoded again while scrolling back and forth. The scroll runs at
//          each window size given (a phone's 390×844 and a desktop's 1920×1080 unless told
//          otherwise). Each phase, as it ends, is told on the error stream with its frames and
//          time, and the run's progress with the load average.
//  jump    from the first page straight into pages not loaded yet, in a reader opened afresh for
//          each: End, and the slider let go three quarters of the way in; the time from the input
//          to the first frame whose pages in view all have their picture painted, and fully
//          shown, beside the anchor list handed the pages up to the target and put there (see
//          JumpRun.h). The reader asks the stand-in for every batch on the way, behind the first
//          page once it shows (the jump comes once that page is fully shown); the anchor has them
//          at hand.
//
// The same scroll runs over the anchor: a plain ListView of asynchronous Images of the same pages
// (same stand-in, same width, same row heights, no wider than their pixels, same renderer) in
// bench_reader_anchor, a process that links only Qt. Every run is a fresh process with its own
// stand-in for the reader and one for the anchor, side by side so that both see the same machine
// at the same moment (--in-turn runs them one after the other, in alternating order). The stand-in
// draws the episode's pictures once, before the first run, into a folder every run's stand-in
// serves from: drawing a few hundred tall pages takes longer than reading them.
//
// On a quiet 8-core machine a default run takes about seven minutes, most of it the scroll at
// 1920×1080 (pages of about 2200 px, read at the pace of the input); --pages 999 reads the longest
// episode the service gives, for memory over a longer read. Readers' machines are often small or
// busy: run it also on two cores beside a load of its own making, every process of the run
// confined to the same two cores,
//
//   taskset -c 0,1 bench_reader --background 1
//
//   bench_reader [--runs 3] [--opens 6] [--pages 400] [--step 60] [--only open|scroll|jump] [--in-turn]
//                [--size 390x844,1920x1080] [--background 0] [--service path/to/morvi-service]
//                [--tall-page-height 30000]
//
// With --tall-page-height every tenth page from the third is that many rows (30000: taller than
// OpenGL's largest texture): the reader draws those in tiles near the view, and its memory
// figures show what that holds; the anchor's Image decodes each whole.
//
// Frames are judged as the eye sees them, by the wall clock: frames a second as a 60 Hz screen
// shows them (at most one a display period: offscreen, nothing holds a view to the screen's
// pace), the gaps between them and the share of gaps longer than two frame periods; an input is timed from the tick it
// was due, so a window's thread that falls behind shows as latency, and inputs sent late or left
// out when the pace restarts are counted. Every process runs with the app's allocator settings.
//
// The summary gives the median and the range over the runs, and the load average beside each. The
// goals close it, one line each, met or MISSED; a missed goal makes the exit status 1:
//   open: the longest stall ≤ 50 ms and the first frame painted with the page's picture ≤ 600 ms
//   (100 ms a reply), first open of a process and later ones;
//   scroll, at each size: growth from page 200 to the end ≤ 5 MB; peak ≤ 1.5 × the anchor's;
//   and in every phase (notch, wheel, keys, fast) frames a second ≥ 0.9 × the anchor's, gaps over
//   two frame periods no more than the anchor's, unshown share ≤ the anchor's by the counters and
//   by the pixels, frame cost p99 and input→frame p99 ≤ 1.5 × the anchor's, no seam, no plain
//   black in the page column (the anchor's share printed beside it);
//   jump, at each size and for each jump: every page in view painted no later than the anchor's.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "MorviUI/ImageLoader.h"
#include "MorviUI/KeyNames.h"
#include "Morvi_Comic/AppLaunch.h"
#include "Morvi_Comic/Reader/ReaderLauncher.h"
#include "Morvi_Comic/Reader/ReaderLayout.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "JumpRun.h"
#include "ScrollRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_ReaderPlugin)

using namespace morvi;
using namespace scrollbench;

namespace {

class StandIn {
public:
    // With --tall-page-height: the rows of the stand-in's tall pages (every tenth page from the
    // third, taller than a renderer's largest texture); 0: none, every page as generated.
    static inline int tallPageHeight = 0;

    // `pictures`, when given, is a folder of page pictures the stand-in draws into and serves
    // from, shared by every process of one bench run: drawn once, not again for each process
    // (a thousand tall pages take the stand-in longer to draw than the scroll takes to read).
    bool start(const QString& program, int longPages, const QString& pictures)
    {
        // Plain HTTP: what this measures is the window's frames, not the transport.
        QStringList arguments { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--admin"), QStringLiteral("--plain-http"),
            QStringLiteral("--print-config"), QStringLiteral("--comics"), QStringLiteral("20"),
            QStringLiteral("--long-strip-pages"), QString::number(longPages), QStringLiteral("--demo-user"),
            QStringLiteral("bench:password123") };
        if (tallPageHeight > 0)
            arguments << QStringLiteral("--tall-page-height") << QString::number(tallPageHeight);
        if (!pictures.isEmpty()) {
            // A data folder of its own (database, keys) around the shared pictures.
            if (!m_dataDir.isValid() || !QDir().mkpath(pictures)
                || !QFile::link(pictures, m_dataDir.filePath(QStringLiteral("images")))) {
                std::fprintf(stderr, "bench_reader: cannot share the pictures in %s\n", qPrintable(pictures));
                return false;
            }
            arguments << QStringLiteral("--data-dir") << m_dataDir.path();
        }
        m_process.setProgram(program);
        m_process.setArguments(arguments);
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

    QString adminUrl() const { return m_admin; }

    QUrl baseUrl;
    QString apiKey;
    QByteArray signingKey;
    QUrl adHost;

private:
    QTemporaryDir m_dataDir;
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
    // The app's own store, in a file: a reader saves its place every few pages as it scrolls, and
    // that write is part of what the scroll costs.
    QTemporaryDir settingsDir;
    SettingsUserDefaults defaults { settingsDir.filePath(QStringLiteral("settings.ini")) };
    ReadingProgressStore store { defaults, QStringLiteral("reader-1") };
    // The window (with the screen in it) goes before the view model it shows.
    std::unique_ptr<ReaderViewModel> viewModel;
    std::unique_ptr<QQuickWindow> window;
};

// One measurement in this process, printed as "RESULT name=value ..." lines.
int measure(const QString& servicePath, const QString& pictures, int longPages, int opens, qreal step, const QString& what, QSize size)
{
    QTemporaryDir cacheDir;
    StandIn service;
    if (!service.start(servicePath, longPages, pictures)) {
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
    // As the shell has done by the time any screen opens (after its first frame).
    prepareKeyNames(engine);
    // The app's window, made by its engine, slices what is made asynchronously between frames;
    // an engine without a window's controller makes it all at once.
    const auto makeWindow = [size, &engine] {
        auto window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->show();
        engine.setIncubationController(window->incubationController());
        return window;
    };
    const auto place = [size](QQuickWindow& window, QQuickItem* item) {
        item->setParent(window.contentItem());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(size));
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
        // As the launcher does.
        dependencies.fetchPictureAhead = [](const QString& mediaUrl) { ImageLoader::shared()->fetchAhead(ImageLoader::parseSource(mediaUrl)); };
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
    // In the window's items, or in the cover the launcher parents to the window.
    const auto inWindow = [](QQuickWindow& window, const QString& name) {
        QQuickItem* item = window.contentItem()->findChild<QQuickItem*>(name);
        return item ? item : window.findChild<QQuickItem*>(name);
    };
    const auto readerStrip = [inWindow](QQuickWindow& window) { return inWindow(window, QStringLiteral("verticalStrip")); };
    const auto readerRows = [inWindow](QQuickWindow& window) { return inWindow(window, QStringLiteral("pageRows")); };
    // As the app opens the reader: a tap's handler asks the launcher, which loads the reader's
    // cover from its file and builds it over the window. The window and the item the tap was on
    // are made before; the open is what follows.
    const auto prepareCover = [&](Reader& reader) -> QQuickItem* {
        reader.window = makeWindow();
        QQmlComponent anchorComponent(&engine);
        anchorComponent.setData("import QtQuick\nItem {}", QUrl(QStringLiteral("qrc:/bench/Opener.qml")));
        auto* anchor = qobject_cast<QQuickItem*>(anchorComponent.create());
        if (!anchor) {
            std::fprintf(stderr, "bench_reader: %s\n", qPrintable(anchorComponent.errorString()));
            return nullptr;
        }
        place(*reader.window, anchor);
        return anchor;
    };
    const auto openCover = [&](Reader& reader, QQuickItem* anchor) -> ReaderViewModel* {
        ReaderLauncher::Services services;
        services.episodeService = episodes;
        services.adService = ads;
        services.engagementTracker = &tracker;
        services.readingProgressStore = &reader.store;
        services.readingHistoryService = history;
        services.userDefaults = &reader.defaults;
        ReaderLauncher launcher(services);
        QObject* cover = launcher.open(anchor, episodeId, longPages);
        if (!cover) {
            std::fprintf(stderr, "bench_reader: the reader's cover did not open\n");
            return nullptr;
        }
        return cover->property("viewModel").value<ReaderViewModel*>();
    };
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
        // The picture item itself, or the one inside a MorviImage.
        auto* picture = image->findChild<QQuickItem*>(QStringLiteral("imagePicture"));
        return picture ? picture->opacity() : image->opacity();
    };

    if (what == QLatin1String("open")) {
        // ---- open → first page painted and fully visible, 100 ms added to every reply ----
        service.admin("POST", QStringLiteral("/faults"),
            { { QStringLiteral("route"), QStringLiteral("*") }, { QStringLiteral("status"), 0 }, { QStringLiteral("delayMs"), 100 },
                { QStringLiteral("times"), 100000 } });
        QStringList painted;
        QStringList visible;
        QStringList stalls;
        for (int run = 0; run < opens; ++run) {
            // A loader of its own with empty caches: every open fetches its pictures.
            QTemporaryDir runCache;
            ImageLoader::Options runOptions = imageOptions;
            runOptions.diskCacheDirectory = runCache.path();
            ImageLoader runImages(runOptions);
            ImageLoader::setShared(&runImages);
            Reader reader;
            QQuickItem* opener = prepareCover(reader);
            if (!opener)
                return 1;
            QElapsedTimer timer;
            timer.start();
            // The window's thread held up: the longest time between two ticks of a timer due every
            // few milliseconds, from the open (the reader's items made on this thread included)
            // to the page fully shown. A screen reader's query waits that long for an answer.
            constexpr int kProbeMs = 4;
            qint64 lastTick = 0;
            qint64 longestStall = 0;
            QTimer probe;
            probe.setTimerType(Qt::PreciseTimer);
            probe.setInterval(kProbeMs);
            QObject::connect(&probe, &QTimer::timeout, [&] {
                const qint64 now = timer.elapsed();
                longestStall = std::max(longestStall, now - lastTick - kProbeMs);
                lastTick = now;
            });
            probe.start();
            ReaderViewModel* model = openCover(reader, opener);
            if (!model)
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
                const int page = model->currentPageIndex();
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
            probe.stop();
            painted.append(QString::number(paintedAt));
            visible.append(QString::number(visibleAt));
            stalls.append(QString::number(std::max<qint64>(0, longestStall)));
            reader.window.reset();
            ImageLoader::setShared(&images);
        }
        service.admin("DELETE", QStringLiteral("/faults"));
        std::printf("RESULT painted=%s visible=%s stall=%s\n", qPrintable(painted.join(u',')), qPrintable(visible.join(u',')),
            qPrintable(stalls.join(u',')));
        return 0;
    }

    // Every page of the long episode, as the service lists them (the stand-in draws a page's
    // picture when it first lists it); false when a batch does not come.
    const auto listAllPages = [&](std::vector<ComicPage>* out) {
        std::optional<QString> token;
        do {
            std::optional<ComicPagesListData> batch;
            auto task = [](std::shared_ptr<EpisodeService> service, QString id, std::optional<QString> token,
                            std::optional<ComicPagesListData>* out) -> QCoro::Task<> {
                try {
                    *out = co_await service->getComicPages(id, ReaderViewModel::kPageBatchSize, token);
                } catch (...) {
                }
            }(episodes, episodeId, token, &batch);
            waitFor([&] { return task.isReady(); }, 120'000);
            if (!batch)
                return false;
            out->insert(out->end(), batch->pages.begin(), batch->pages.end());
            token = batch->nextPageToken;
        } while (token);
        return true;
    };

    if (what == QLatin1String("prepare")) {
        // ---- the pictures drawn once for every process of the run ----
        std::vector<ComicPage> pages;
        if (!listAllPages(&pages)) {
            std::fprintf(stderr, "bench_reader: the pages did not come\n");
            return 1;
        }
        std::printf("RESULT pages=%zu\n", pages.size());
        return 0;
    }

    if (what == QLatin1String("anchor") || what.startsWith(QLatin1String("jump-anchor-"))) {
        // ---- the anchor: the episode's pages handed to a process of Qt alone ----
        QJsonArray pages;
        std::vector<ComicPage> listed;
        if (!listAllPages(&listed)) {
            std::fprintf(stderr, "bench_reader: the anchor's pages did not come\n");
            return 1;
        }
        for (const ComicPage& page : listed) {
            pages.append(QJsonObject { { QStringLiteral("mediaUrl"), page.mediaUrl },
                { QStringLiteral("ratio"), reader::pageAspectRatio(page.width, page.height, size.width()) },
                { QStringLiteral("pixelWidth"), qint64(page.width.value_or(0)) } });
        }
        QFile pagesFile(cacheDir.filePath(QStringLiteral("pages.json")));
        if (!pagesFile.open(QIODevice::WriteOnly) || pagesFile.write(QJsonDocument(pages).toJson(QJsonDocument::Compact)) < 0) {
            std::fprintf(stderr, "bench_reader: %s\n", qPrintable(pagesFile.errorString()));
            return 1;
        }
        pagesFile.close();
        QProcess anchorProcess;
        anchorProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        anchorProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_reader_anchor"),
            QStringList { QStringLiteral("--pages-file"), pagesFile.fileName(), QStringLiteral("--admin"), service.adminUrl(),
                QStringLiteral("--step"), QString::number(step), QStringLiteral("--size"),
                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) }
                + (what == QLatin1String("anchor") ? QStringList {} : QStringList { QStringLiteral("--jump"), what.section(u'-', 2) }));
        // An event loop that wakes only when the anchor ends, or when the stand-in's pipe has
        // something to read: a poll every few ms would take the two views' cores 500 times a second.
        QEventLoop loop;
        QObject::connect(&anchorProcess, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&anchorProcess, &QProcess::errorOccurred, &loop, [&] {
            if (anchorProcess.state() == QProcess::NotRunning)
                loop.quit(); // it never started
        });
        QTimer::singleShot(30 * 60 * 1000, &loop, &QEventLoop::quit);
        if (anchorProcess.state() != QProcess::NotRunning)
            loop.exec();
        if (anchorProcess.state() != QProcess::NotRunning || anchorProcess.exitCode() != 0) {
            std::fprintf(stderr, "bench_reader: the anchor failed\n");
            return 1;
        }
        std::fputs(anchorProcess.readAllStandardOutput().constData(), stdout);
        return 0;
    }

    if (const std::optional<Jump> jumped = what.startsWith(QLatin1String("jump-")) ? jumpNamed(what.section(u'-', 1)) : std::nullopt) {
        // ---- from the first page into pages not loaded yet (JumpRun.h) ----
        QStringList results;
        for (const Jump jump : { *jumped }) {
            Reader reader;
            if (!openReader(reader))
                return 1;
            QQuickWindow* window = reader.window.get();
            ReaderViewModel* model = reader.viewModel.get();
            QQuickItem* strip = nullptr;
            QQuickItem* rows = nullptr;
            if (!waitFor([&] { return (strip = readerStrip(*window)) && strip->isVisible() && (rows = readerRows(*window)); }, 30'000)) {
                std::fprintf(stderr, "bench_reader: the episode did not open\n");
                return 1;
            }
            JumpView view;
            view.window = window;
            view.pagesInView = [&] {
                std::vector<QQuickItem*> inView;
                const int count = rows->property("count").toInt();
                for (int i = 0; i < count; ++i) {
                    QQuickItem* row = nullptr;
                    QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
                    if (row && intersectsViewport(row, strip))
                        inView.push_back(row);
                }
                return inView;
            };
            view.pictureShown = [readerPictureOpacity](QQuickItem* row) { return std::max<qreal>(0, readerPictureOpacity(row)); };
            view.arrived = [&](int target) {
                QQuickItem* row = rowAt(rows, target);
                return !model->isJumping() && row && intersectsViewport(row, strip);
            };
            if (!waitFor([&] {
                    const std::vector<QQuickItem*> shown = view.pagesInView();
                    return !shown.empty() && std::all_of(shown.begin(), shown.end(), [&](QQuickItem* row) { return view.pictureShown(row) >= 1; });
                }, 30'000)) {
                std::fprintf(stderr, "bench_reader: the first page never showed\n");
                return 1;
            }
            const int target = jumpTarget(jump, longPages);
            // End on the pages, as a reader presses it; the slider let go at its page, as its edit asks.
            // The strip's keys go on to the reader around it, as the scroll's arrow keys do.
            strip->forceActiveFocus();
            const auto input = [&] {
                if (jump == Jump::End) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
                    QCoreApplication::sendEvent(window, &press);
                    QCoreApplication::sendEvent(window, &release);
                } else {
                    model->jumpToPage(target);
                }
            };
            const std::optional<JumpTimes> times = timeJump(view, target, input, 60'000);
            if (!times) {
                std::fprintf(stderr, "bench_reader: the %s jump never showed its pages (at page %lld of %lld loaded)\n", jumpName(jump),
                    qint64(model->currentPageIndex()) + 1, qint64(model->pageCount()));
                return 1;
            }
            results.append(jumpResult(jump, *times));
        }
        std::printf("RESULT %s\n", qPrintable(results.join(u' ')));
        return 0;
    }

    // ---- the reader: the whole episode scrolled ----
    if (qEnvironmentVariableIsSet("MORVI_BENCH_HEAP"))
        std::fprintf(stderr, "before the view: RSS %lld kB (peak so far %lld kB)\n", procStatusKb("VmRSS:"), procStatusKb("VmHWM:"));
    Reader reader;
    if (!openReader(reader))
        return 1;
    QQuickWindow* window = reader.window.get();
    if (!waitFor([&] { return readerStrip(*window) && readerStrip(*window)->isVisible() && readerRows(*window); }, 30'000)) {
        std::fprintf(stderr, "bench_reader: the episode did not open\n");
        return 1;
    }
    QQuickItem* strip = readerStrip(*window);
    QQuickItem* rows = readerRows(*window);
    ViewUnderTest view;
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
    view.pictureOpacity = [readerPictureOpacity](QQuickItem* row) { return std::max<qreal>(0, readerPictureOpacity(row)); };
    view.idle = [&images] { return images.downloadsInFlight() == 0 && images.downloadsWaiting() == 0; };
    view.fetches = [&service] { return service.count(QStringLiteral("images")); };
    view.decodes = [&images] { return qint64(images.decodesStarted()); };
    return scrollRun(window, view, longPages, step, QStringLiteral("reader %1x%2").arg(size.width()).arg(size.height()));
}

// A child's "RESULT name=value ..." lines.
QHash<QString, QString> resultValues(const QByteArray& output)
{
    QHash<QString, QString> values;
    for (const QByteArray& line : output.split('\n')) {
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

// One measurement to run in a fresh process of this program. Every process runs with the allocator
// as the app's main() sets it (every block from 256 KB up in a mapping of its own), the anchor's
// too: the memory ratio compares two views, not two allocators.
struct ChildRun {
    QStringList arguments;
};

// Runs the measurements side by side, each in a fresh process, and returns their RESULT values in
// the same order; nothing when any of them fails.
std::optional<std::vector<QHash<QString, QString>>> runChildren(const std::vector<ChildRun>& runs)
{
    std::vector<std::unique_ptr<QProcess>> children;
    for (const ChildRun& run : runs) {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GLIBC_TUNABLES"),
            QStringLiteral("glibc.malloc.mmap_threshold=%1").arg(qulonglong(allocatorMmapThresholdBytes)));
        child->setProcessEnvironment(environment);
        child->start(QCoreApplication::applicationFilePath(), run.arguments);
        children.push_back(std::move(child));
    }
    // The event loop reads every child's output as it comes, so none of them blocks on a full pipe;
    // it wakes only when one of them ends.
    const auto allDone = [&] {
        return std::all_of(children.begin(), children.end(), [](const auto& child) { return child->state() == QProcess::NotRunning; });
    };
    QEventLoop loop;
    for (const auto& child : children)
        QObject::connect(child.get(), &QProcess::stateChanged, &loop, [&] {
            if (allDone())
                loop.quit();
        });
    QTimer::singleShot(60 * 60 * 1000, &loop, &QEventLoop::quit);
    if (!allDone())
        loop.exec();
    std::vector<QHash<QString, QString>> results;
    for (const auto& child : children) {
        if (child->state() != QProcess::NotRunning || child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0)
            return std::nullopt;
        results.push_back(resultValues(child->readAllStandardOutput()));
    }
    return results;
}

std::optional<QHash<QString, QString>> runChild(const QStringList& arguments)
{
    auto results = runChildren({ ChildRun { arguments } });
    if (!results)
        return std::nullopt;
    return results->front();
}

// A steady load of the bench's own making on the cores the bench may use (its children and their
// stand-ins inherit them): each thread busy for half of every 20 ms, as a machine that is doing
// something else beside the reader. The same for both views, since they run side by side.
class BackgroundLoad {
public:
    explicit BackgroundLoad(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                using namespace std::chrono;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    const auto until = steady_clock::now() + milliseconds(10);
                    while (steady_clock::now() < until) {
                    }
                    std::this_thread::sleep_for(milliseconds(10));
                }
            });
    }
    ~BackgroundLoad()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
}

QString spread(const std::vector<double>& values, const char* format)
{
    if (values.empty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QString::asprintf("%s (%s – %s)", qPrintable(QString::asprintf(format, percentile(values, 0.5))),
        qPrintable(QString::asprintf(format, *low)), qPrintable(QString::asprintf(format, *high)));
}

// The jumps into pages not loaded yet (JumpRun.h) at each size: the reader and the anchor side by
// side, `runs` times each; prints the figures and adds a goal per jump and size: every page in
// view painted with its picture no later than the anchor's.
bool jumpPhase(const QStringList& common, const std::vector<QSize>& sizes, int runs, int longPages,
    const std::function<void(const QString&, double, const char*, bool, const QString&)>& goal,
    const std::function<void(const QString&)>& progress)
{
    for (const QSize size : sizes) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        std::map<QString, std::map<QString, std::vector<double>>> figures; // view → name → runs
        QStringList loads;
        for (int run = 0; run < runs; ++run) {
            for (const Jump jump : kJumps) {
                // The order alternates, so that neither view always starts first.
                const QString reader = QStringLiteral("jump-%1").arg(QLatin1String(jumpName(jump)));
                const QString anchor = QStringLiteral("jump-anchor-%1").arg(QLatin1String(jumpName(jump)));
                const QStringList order = run % 2 ? QStringList { anchor, reader } : QStringList { reader, anchor };
                std::vector<ChildRun> children;
                for (const QString& which : order)
                    children.push_back({ common + QStringList { QStringLiteral("--child"), which, QStringLiteral("--size"), at } });
                const auto results = runChildren(children);
                if (!results)
                    return false;
                for (qsizetype i = 0; i < order.size(); ++i) {
                    const QString view = order[i] == reader ? QStringLiteral("reader") : QStringLiteral("anchor");
                    for (auto it = (*results)[size_t(i)].cbegin(); it != (*results)[size_t(i)].cend(); ++it)
                        figures[view][it.key()].push_back(it.value().toDouble());
                }
            }
            loads.append(QString::fromLatin1(loadAverage()));
            progress(QStringLiteral("jump at %1: run %2 of %3 done").arg(at).arg(run + 1).arg(runs));
        }
        std::printf("jump from page 1 of %d into pages not loaded, at %s, median (range) over %d runs of each view; load average "
                    "after each run %s:\n",
            longPages, qPrintable(at), runs, qPrintable(loads.join(QStringLiteral(" | "))));
        for (const Jump jump : kJumps) {
            const auto key = [&](const char* name) { return QStringLiteral("%1_%2").arg(QLatin1String(jumpName(jump)), QLatin1String(name)); };
            const char* what = jump == Jump::End ? "End, to the last page" : "the slider, to page 3/4 in";
            std::printf("   %-28s every page in view painted ms: reader %s, anchor %s; fully shown ms: reader %s, anchor %s; frames "
                        "with no picture in view before: reader %s, anchor %s\n",
                what, qPrintable(spread(figures[QStringLiteral("reader")][key("painted")], "%.0f")),
                qPrintable(spread(figures[QStringLiteral("anchor")][key("painted")], "%.0f")),
                qPrintable(spread(figures[QStringLiteral("reader")][key("shown")], "%.0f")),
                qPrintable(spread(figures[QStringLiteral("anchor")][key("shown")], "%.0f")),
                qPrintable(spread(figures[QStringLiteral("reader")][key("dark")], "%.0f")),
                qPrintable(spread(figures[QStringLiteral("anchor")][key("dark")], "%.0f")));
            const double reader = percentile(figures[QStringLiteral("reader")][key("painted")], 0.5);
            const double anchor = percentile(figures[QStringLiteral("anchor")][key("painted")], 0.5);
            goal(QStringLiteral("%1 jump by %2, every page in view painted, reader ms").arg(at, QLatin1String(jumpName(jump))), reader, "%.0f",
                reader <= anchor, QStringLiteral("≤ the anchor's %1").arg(anchor, 0, 'f', 0));
        }
        std::fflush(stdout);
    }
    return true;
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
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("pages of the long episode (more than 300 for every figure)"),
        QStringLiteral("n"), QStringLiteral("400"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("processes per measurement and view"), QStringLiteral("n"),
        QStringLiteral("3"));
    const QCommandLineOption opensOption(QStringLiteral("opens"), QStringLiteral("opens per process (the first is cold)"),
        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("points scrolled per input event (one a 16 ms tick)"),
        QStringLiteral("points"), QStringLiteral("60"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("open, scroll or jump"), QStringLiteral("what"));
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("one measurement in this process"), QStringLiteral("what"));
    const QCommandLineOption picturesOption(QStringLiteral("pictures"), QStringLiteral("the stand-in's page pictures, shared by a run's processes"),
        QStringLiteral("path"));
    const QCommandLineOption inTurnOption(QStringLiteral("in-turn"),
        QStringLiteral("scroll the reader and the anchor one after the other rather than side by side"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
        QStringLiteral("window sizes, comma-separated; the open is measured at the first"), QStringLiteral("WxH,..."),
        QStringLiteral("390x844,1920x1080"));
    const QCommandLineOption backgroundOption(QStringLiteral("background"),
        QStringLiteral("threads of steady background load (each busy half the time) beside the views"), QStringLiteral("n"),
        QStringLiteral("0"));
    const QCommandLineOption tallOption(QStringLiteral("tall-page-height"),
        QStringLiteral("rows of the stand-in's tall pages (every tenth from the third), e.g. 30000: taller than a renderer's largest "
                       "texture; 0: none"),
        QStringLiteral("rows"), QStringLiteral("0"));
    parser.addOptions({ serviceOption, pagesOption, runsOption, opensOption, stepOption, onlyOption, childOption, picturesOption, inTurnOption,
        sizeOption, backgroundOption, tallOption });
    parser.process(app);
    StandIn::tallPageHeight = std::clamp(parser.value(tallOption).toInt(), 0, 32767);
    const int longPages = std::clamp(parser.value(pagesOption).toInt(), 30, 999);
    const int opens = std::max(2, parser.value(opensOption).toInt());
    const qreal step = std::max(1.0, parser.value(stepOption).toDouble());
    std::vector<QSize> sizes;
    for (const QString& text : parser.value(sizeOption).split(u',', Qt::SkipEmptyParts)) {
        const QStringList sides = text.trimmed().split(u'x');
        const QSize size(sides.value(0).toInt(), sides.value(1).toInt());
        if (size.isEmpty()) {
            std::fprintf(stderr, "bench_reader: no window size in \"%s\"\n", qPrintable(text));
            return 2;
        }
        sizes.push_back(size);
    }
    if (sizes.empty())
        sizes.emplace_back(390, 844);
    const auto sizeName = [](QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); };
    if (parser.isSet(childOption))
        return measure(parser.value(serviceOption), parser.value(picturesOption), longPages, opens, step, parser.value(childOption),
            sizes.front());

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString only = parser.value(onlyOption);
    const bool inTurn = parser.isSet(inTurnOption);
    QElapsedTimer wall;
    wall.start();
    // The stand-in draws every page's picture once, here, for every process of the run.
    QTemporaryDir shared;
    const QString pictures = shared.filePath(QStringLiteral("pictures"));
    const QStringList common { QStringLiteral("--service"), parser.value(serviceOption), QStringLiteral("--pages"),
        QString::number(longPages), QStringLiteral("--opens"), QString::number(opens), QStringLiteral("--step"), QString::number(step),
        QStringLiteral("--pictures"), pictures, QStringLiteral("--tall-page-height"), QString::number(StandIn::tallPageHeight) };
    const int background = std::max(0, parser.value(backgroundOption).toInt());
    BackgroundLoad load(background);
    std::printf("bench_reader: %d runs each; %d pages; %g points an input event every %d ms; the reader and the anchor %s; "
                "on %d cores; background load threads %d; load average before %s\n",
        runs, longPages, step, kTickMs, inTurn ? "in turn" : "side by side", usableCores(), background, loadAverage().constData());
    std::fflush(stdout);
    // Where a long run stands, on the error stream beside the phases the children report.
    const auto progress = [&wall](const QString& what) {
        std::fprintf(stderr, "bench_reader: [%5.0f s] %s; load average %s\n", double(wall.elapsed()) / 1000, qPrintable(what),
            loadAverage().constData());
    };
    if (!shared.isValid() || !runChild(common + QStringList { QStringLiteral("--child"), QStringLiteral("prepare") })) {
        std::fprintf(stderr, "bench_reader: the stand-in could not draw the pages\n");
        return 1;
    }
    progress(QStringLiteral("the stand-in drew the pages"));

    // Every goal, met or missed, one line each at the end; a missed one fails the run.
    QStringList goals;
    bool missed = false;
    // A figure this run did not measure (an episode too short for that phase): said, not judged.
    const auto unmeasured = [&](const QString& what) {
        goals.append(QStringLiteral("   -      %1: not measured in a run of %2 pages").arg(what).arg(longPages));
    };
    const auto goal = [&](const QString& what, double value, const char* format, bool met, const QString& bound) {
        goals.append(QStringLiteral("   %1 %2: %3 (%4)").arg(met ? QStringLiteral("met   ") : QStringLiteral("MISSED"), what,
            QString::asprintf(format, value), bound));
        missed = missed || !met;
    };

    if (only.isEmpty() || only == QLatin1String("open")) {
        std::map<QString, std::vector<double>> cold;
        std::map<QString, std::vector<double>> warm;
        for (int run = 0; run < runs; ++run) {
            const auto values = runChild(common + QStringList { QStringLiteral("--child"), QStringLiteral("open"), QStringLiteral("--size"),
                                                     sizeName(sizes.front()) });
            if (!values)
                return 1;
            progress(QStringLiteral("open: run %1 of %2 done").arg(run + 1).arg(runs));
            for (const QString& key : { QStringLiteral("painted"), QStringLiteral("visible"), QStringLiteral("stall") }) {
                const QStringList times = values->value(key).split(u',');
                for (qsizetype i = 0; i < times.size(); ++i)
                    (i == 0 ? cold : warm)[key].push_back(times[i].toDouble());
            }
        }
        std::printf("open at %s, +100 ms per reply, median (range), ms:\n"
                    "   first frame painted with the page's picture: %s over %zu opens; first open of a process %s\n"
                    "   picture fully faded in (200 ms fade):        %s; first open of a process %s\n"
                    "   longest stall of the window's thread:         %s; first open of a process %s\n",
            qPrintable(sizeName(sizes.front())), qPrintable(spread(warm[QStringLiteral("painted")], "%.0f")),
            warm[QStringLiteral("painted")].size(), qPrintable(spread(cold[QStringLiteral("painted")], "%.0f")),
            qPrintable(spread(warm[QStringLiteral("visible")], "%.0f")), qPrintable(spread(cold[QStringLiteral("visible")], "%.0f")),
            qPrintable(spread(warm[QStringLiteral("stall")], "%.0f")), qPrintable(spread(cold[QStringLiteral("stall")], "%.0f")));
        std::printf("   load average %s\n", loadAverage().constData());
        std::fflush(stdout);
        const double coldStall = percentile(cold[QStringLiteral("stall")], 0.5);
        const double warmStall = percentile(warm[QStringLiteral("stall")], 0.5);
        goal(QStringLiteral("open, longest stall of the window's thread, first open of a process, ms"), coldStall, "%.0f",
            coldStall <= 50, QStringLiteral("≤ 50"));
        goal(QStringLiteral("open, longest stall of the window's thread, later opens, ms"), warmStall, "%.0f", warmStall <= 50,
            QStringLiteral("≤ 50"));
        // The page a reader waits for: three replies in a row before its picture can come (the
        // episode, its pages, the picture), 100 ms each here, and 300 ms for the rest.
        for (const bool first : { true, false }) {
            const double painted = percentile((first ? cold : warm)[QStringLiteral("painted")], 0.5);
            goal(QStringLiteral("open → first frame painted with the page's picture, %1, ms")
                     .arg(first ? QStringLiteral("first open of a process") : QStringLiteral("later opens")),
                painted, "%.0f", painted <= 600, QStringLiteral("≤ 600 with 100 ms a reply"));
        }
    }
    for (const QSize size : sizes) {
        if (!only.isEmpty() && only != QLatin1String("scroll"))
            break;
        const QString at = sizeName(size);
        std::map<QString, std::map<QString, std::vector<double>>> figures; // view → name → runs
        const QStringList order[] = { { QStringLiteral("reader"), QStringLiteral("anchor") },
            { QStringLiteral("anchor"), QStringLiteral("reader") } };
        std::vector<double> ratios300;
        std::vector<double> ratios;
        QStringList loads;
        for (int run = 0; run < runs; ++run) {
            QHash<QString, double> peaks300;
            QHash<QString, double> peaks;
            // Side by side, both views see the same machine at the same moment; in turn, the
            // order alternates so that neither always goes first.
            std::vector<std::vector<QString>> groups;
            if (inTurn)
                groups = { { order[run % 2][0] }, { order[run % 2][1] } };
            else
                groups = { { order[run % 2][0], order[run % 2][1] } };
            for (const std::vector<QString>& group : groups) {
                std::vector<ChildRun> children;
                for (const QString& which : group)
                    children.push_back({ common + QStringList { QStringLiteral("--child"), which, QStringLiteral("--size"), at } });
                const auto results = runChildren(children);
                if (!results)
                    return 1;
                for (size_t i = 0; i < group.size(); ++i) {
                    const QString& which = group[i];
                    const QHash<QString, QString>& values = (*results)[i];
                    for (auto it = values.cbegin(); it != values.cend(); ++it)
                        figures[which][it.key()].push_back(it.value().toDouble());
                    peaks300[which] = values.value(QStringLiteral("peak300")).toDouble();
                    peaks[which] = values.value(QStringLiteral("peak")).toDouble();
                }
            }
            ratios300.push_back(peaks300[QStringLiteral("reader")] / peaks300[QStringLiteral("anchor")]);
            ratios.push_back(peaks[QStringLiteral("reader")] / peaks[QStringLiteral("anchor")]);
            loads.append(QString::fromLatin1(loadAverage()));
            progress(QStringLiteral("scroll at %1: run %2 of %3 done").arg(at).arg(run + 1).arg(runs));
        }
        const auto mb = [](const std::vector<double>& kb) {
            std::vector<double> out;
            for (double v : kb)
                out.push_back(v / 1024);
            return out;
        };
        std::vector<double> growth;
        const auto& r = figures[QStringLiteral("reader")];
        const auto& a = figures[QStringLiteral("anchor")];
        for (size_t i = 0; i < r.at(QStringLiteral("rss999")).size(); ++i)
            growth.push_back((r.at(QStringLiteral("rss999"))[i] - r.at(QStringLiteral("rss200"))[i]) / 1024);
        std::printf("scroll of %d pages at %s, median (range) over %d runs of each view; load average after each run %s:\n", longPages,
            qPrintable(at), runs, qPrintable(loads.join(QStringLiteral(" | "))));
        for (const QString& which : { QStringLiteral("reader"), QStringLiteral("anchor") }) {
            auto& f = figures[which];
            std::printf("%s:\n   RSS MB at page 10 %s, 200 %s, 300 %s, %d %s; peak to page 300 %s, over the run %s\n", qPrintable(which),
                qPrintable(spread(mb(f[QStringLiteral("rss10")]), "%.1f")), qPrintable(spread(mb(f[QStringLiteral("rss200")]), "%.1f")),
                qPrintable(spread(mb(f[QStringLiteral("rss300")]), "%.1f")), longPages,
                qPrintable(spread(mb(f[QStringLiteral("rss999")]), "%.1f")), qPrintable(spread(mb(f[QStringLiteral("peak300")]), "%.1f")),
                qPrintable(spread(mb(f[QStringLiteral("peak")]), "%.1f")));
            for (const char* input : { "notch", "wheel", "keys", "fast" }) {
                const auto key = [&](const char* name) { return QStringLiteral("%1_%2").arg(QLatin1String(input), QLatin1String(name)); };
                std::printf("   %-5s frames %s, %s a second; wall ms between frames p50 %s, p99 %s, longest %s; gaps over two "
                            "frame periods %s %% (%s); inputs late %s, left out %s; the view moved %s px a second\n",
                    input, qPrintable(spread(f[key("frames")], "%.0f")), qPrintable(spread(f[key("fps")], "%.1f")),
                    qPrintable(spread(f[key("gap50")], "%.1f")), qPrintable(spread(f[key("gap99")], "%.1f")),
                    qPrintable(spread(f[key("gapmax")], "%.0f")), qPrintable(spread(f[key("slow")], "%.2f")),
                    qPrintable(spread(f[key("slowcount")], "%.0f")), qPrintable(spread(f[key("late")], "%.0f")),
                    qPrintable(spread(f[key("skipped")], "%.0f")), qPrintable(spread(f[key("pace")], "%.0f")));
                std::printf("         cost ms p50 %s, p99 %s, max %s; input (from its tick)→frame ms p50 %s, p99 %s; unshown %% of the "
                            "screen %s, frames ≥ 25 %% unshown %s; blank frames %s, fading %s\n"
                            "         read back %s frames: unshown %% by the pixels %s, by the counters %s; frames with a seam %s; "
                            "plain black %% of the page column %s\n",
                    qPrintable(spread(f[key("cost50")], "%.2f")),
                    qPrintable(spread(f[key("cost99")], "%.2f")), qPrintable(spread(f[key("costmax")], "%.1f")),
                    qPrintable(spread(f[key("lat50")], "%.1f")), qPrintable(spread(f[key("lat99")], "%.1f")),
                    qPrintable(spread(f[key("unshown")], "%.2f")), qPrintable(spread(f[key("unshown25")], "%.0f")),
                    qPrintable(spread(f[key("blank")], "%.0f")), qPrintable(spread(f[key("fading")], "%.0f")),
                    qPrintable(spread(f[key("pxframes")], "%.0f")), qPrintable(spread(f[key("pxunshown")], "%.2f")),
                    qPrintable(spread(f[key("pxcounted")], "%.2f")), qPrintable(spread(f[key("seams")], "%.0f")),
                    qPrintable(spread(f[key("pxblack")], "%.2f")));
            }
            std::printf("   back %d pages and down again: %s pictures fetched again, %s decoded again\n", kBackPages,
                qPrintable(spread(f[QStringLiteral("refetches")], "%.0f")),
                which == QLatin1String("anchor") ? "(not counted by Qt's Image)" : qPrintable(spread(f[QStringLiteral("redecodes")], "%.0f")));
        }
        // Run by run, so that a load spike falls on both sides of each ratio.
        const auto ratioOf = [&](const QString& name) {
            std::vector<double> out;
            for (size_t i = 0; i < r.at(name).size(); ++i)
                out.push_back(r.at(name)[i] / std::max(a.at(name)[i], 0.001));
            return out;
        };
        const auto median = [&](const std::vector<double>& values) { return percentile(values, 0.5); };
        if (longPages > 200)
            goal(QStringLiteral("%1 reader growth page 200 → %2, MB").arg(at).arg(longPages), median(growth), "%.1f", median(growth) <= 5,
                QStringLiteral("≤ 5"));
        else
            unmeasured(QStringLiteral("%1 reader growth from page 200").arg(at));
        goal(QStringLiteral("%1 reader / anchor peak over the run").arg(at), median(ratios), "%.2f", median(ratios) <= 1.5,
            QStringLiteral("≤ 1.50; to page 300 %1").arg(spread(ratios300, "%.2f")));
        for (const char* input : { "notch", "wheel", "keys", "fast" }) {
            const auto key = [&](const char* name) { return QStringLiteral("%1_%2").arg(QLatin1String(input), QLatin1String(name)); };
            if (median(r.at(key("frames"))) <= 0 || median(a.at(key("frames"))) <= 0) {
                unmeasured(QStringLiteral("%1 %2 phase").arg(at, QLatin1String(input)));
                continue;
            }
            for (const char* share : { "unshown", "pxunshown" }) {
                const double reader = median(r.at(key(share)));
                const double anchor = median(a.at(key(share)));
                goal(QStringLiteral("%1 %2 unshown % of the screen by the %3, reader").arg(at, QLatin1String(input),
                         QLatin1String(share[0] == 'p' ? "pixels" : "counters")),
                    reader, "%.3f", reader <= anchor + 1e-9,
                    QStringLiteral("≤ the anchor's %1; moving %2 px a second against its %3")
                        .arg(anchor, 0, 'f', 3)
                        .arg(median(r.at(key("pace"))), 0, 'f', 0)
                        .arg(median(a.at(key("pace"))), 0, 'f', 0));
            }
            // What the eye sees first: as many frames as the plain list, and no more of them missed.
            const double fps = median(ratioOf(key("fps")));
            goal(QStringLiteral("%1 %2 frames a second, reader / anchor").arg(at, QLatin1String(input)), fps, "%.2f", fps >= 0.9,
                QStringLiteral("≥ 0.90"));
            const double slowReader = median(r.at(key("slow")));
            const double slowAnchor = median(a.at(key("slow")));
            goal(QStringLiteral("%1 %2 % of gaps over two frame periods, reader").arg(at, QLatin1String(input)), slowReader, "%.2f",
                slowReader <= slowAnchor + 1e-9,
                QStringLiteral("≤ the anchor's %1; longest gap %2 ms against %3")
                    .arg(slowAnchor, 0, 'f', 2)
                    .arg(median(r.at(key("gapmax"))), 0, 'f', 0)
                    .arg(median(a.at(key("gapmax"))), 0, 'f', 0));
            const double cost = median(ratioOf(key("cost99")));
            goal(QStringLiteral("%1 %2 frame cost p99, reader / anchor").arg(at, QLatin1String(input)), cost, "%.2f", cost <= 1.5,
                QStringLiteral("≤ 1.50"));
            const double latency = median(ratioOf(key("lat99")));
            goal(QStringLiteral("%1 %2 input→frame p99, reader / anchor").arg(at, QLatin1String(input)), latency, "%.2f",
                latency <= 1.5, QStringLiteral("≤ 1.50"));
            // Where a page is, the reader shows its picture or its placeholder, never the bare ground.
            const double black = *std::max_element(r.at(key("pxblack")).begin(), r.at(key("pxblack")).end());
            goal(QStringLiteral("%1 %2 plain black % of the page column by the pixels, reader, most in a run").arg(at, QLatin1String(input)),
                black, "%.3f", black <= 0, QStringLiteral("none; the anchor's median %1").arg(median(a.at(key("pxblack"))), 0, 'f', 3));
            const double seams = *std::max_element(r.at(key("seams")).begin(), r.at(key("seams")).end());
            goal(QStringLiteral("%1 %2 read-back frames with a seam between pages, reader, most in a run").arg(at, QLatin1String(input)),
                seams, "%.0f", seams == 0, QStringLiteral("none"));
        }
        std::fflush(stdout);
    }
    if ((only.isEmpty() || only == QLatin1String("jump")) && !jumpPhase(common, sizes, runs, longPages, goal, progress))
        return 1;
    std::printf("goals (medians over the runs; load average after %s):\n%s\n", loadAverage().constData(),
        qPrintable(goals.join(u'\n')));
    std::printf("bench_reader: %s; %.0f s in all\n", missed ? "goals MISSED" : "every goal met", double(wall.elapsed()) / 1000);
    return missed ? 1 : 0;
}
