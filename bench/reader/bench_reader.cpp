// The reader against the stand-in, offscreen:
//  P4  a 300-page episode of tall pages scrolled top to bottom in the vertical strip: resident
//      memory at page 10 and its peak up to page 200; the frame intervals of the scroll once the
//      first page shows; how often each page picture was requested after scrolling back and forth.
//  P5  open → first page shown with 100 ms added to every reply of the stand-in.
//
//   bench_reader [--service path/to/morvi-service] [--pages 300]

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "MorviUI/ImageItem.h"
#include "MorviUI/ImageLoader.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_ReaderPlugin)

using namespace morvi;

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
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
        if (!waitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 60'000))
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
    QQuickItem* strip = nullptr;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir cacheDir;

    QCommandLineParser parser;
    const QCommandLineOption serviceOption(QStringLiteral("service"), QStringLiteral("morvi-service binary"), QStringLiteral("path"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/morvi-service"));
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("pages of the long episode"), QStringLiteral("n"),
        QStringLiteral("300"));
    parser.addOptions({ serviceOption, pagesOption });
    parser.process(app);
    const int longPages = parser.value(pagesOption).toInt();

    StandIn service;
    if (!service.start(parser.value(serviceOption), longPages)) {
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
    QString episodeId;
    for (int seq = 1; seq <= 20 && episodeId.isEmpty(); ++seq) {
        const QString id = QStringLiteral("ep-%1-001").arg(seq, 4, 10, QLatin1Char('0'));
        std::optional<Episode> episode;
        auto task = [](std::shared_ptr<EpisodeService> service, QString id, std::optional<Episode>* out) -> QCoro::Task<> {
            try {
                *out = co_await service->getEpisode(id);
            } catch (...) {
            }
        }(episodes, id, &episode);
        waitFor([&] { return task.isReady(); }, 10'000);
        if (episode && episode->pagesCount == longPages)
            episodeId = id;
    }
    std::fprintf(stderr, "bench_reader: episode %s\n", qPrintable(episodeId));
    if (episodeId.isEmpty()) {
        std::fprintf(stderr, "bench_reader: no episode of %d pages\n", longPages);
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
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
        reader.window = std::make_unique<QQuickWindow>();
        reader.window->resize(390, 844);
        reader.window->show();
        QQmlComponent component(&engine);
        component.setData("import MorviComic.Reader\nReaderView {}", QUrl(QStringLiteral("qrc:/bench/Reader.qml")));
        waitFor([&] { return !component.isLoading(); }, 10'000);
        QObject* object = component.createWithInitialProperties(
            { { QStringLiteral("viewModel"), QVariant::fromValue(reader.viewModel.get()) } });
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            std::fprintf(stderr, "bench_reader: %s\n", qPrintable(component.errorString()));
            return false;
        }
        item->setParent(reader.window->contentItem());
        item->setParentItem(reader.window->contentItem());
        item->setSize(QSizeF(390, 844));
        return true;
    };
    // The first page row's picture, once the strip exists.
    const auto firstPageShown = [](Reader& reader) {
        auto* strip = reader.window->contentItem()->findChild<QQuickItem*>(QStringLiteral("verticalStrip"));
        if (!strip)
            return false;
        reader.strip = strip;
        for (auto* picture : strip->findChildren<ImageItem*>()) {
            if (picture->status() == ImageItem::Ready)
                return true;
        }
        return false;
    };

    // ---- P5: open → first page shown, 100 ms added to every reply ----
    {
        service.admin("POST", QStringLiteral("/faults"),
            { { QStringLiteral("route"), QStringLiteral("*") }, { QStringLiteral("status"), 0 }, { QStringLiteral("delayMs"), 100 },
                { QStringLiteral("times"), 1000 } });
        std::vector<double> opens;
        for (int run = 0; run < 5; ++run) {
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
            if (!waitFor([&] { return firstPageShown(reader); }, 20'000)) {
                std::fprintf(stderr, "bench_reader: the first page never showed\n");
                return 1;
            }
            opens.push_back(double(timer.elapsed()));
            std::fprintf(stderr, "bench_reader: open %d took %lld ms\n", run, timer.elapsed());
            reader.window.reset();
            ImageLoader::setShared(&images);
        }
        service.admin("DELETE", QStringLiteral("/faults"));
        std::printf("P5 open → first page shown, +100 ms per reply: median %.0f ms, worst %.0f ms (goal ≤ 2 × 100 + 60 = 260 ms)\n",
            percentile(opens, 0.5), percentile(opens, 1.0));
    }

    // ---- P4: scroll the whole episode ----
    images.clearMemoryCache();
    service.admin("POST", QStringLiteral("/reset"));
    Reader reader;
    if (!openReader(reader) || !waitFor([&] { return firstPageShown(reader); }, 20'000)) {
        std::fprintf(stderr, "bench_reader: the episode did not open\n");
        return 1;
    }
    QQuickItem* strip = reader.strip;
    std::vector<double> intervals;
    QElapsedTimer frameClock;
    frameClock.start();
    qint64 lastFrame = -1;
    QObject::connect(reader.window.get(), &QQuickWindow::frameSwapped, [&] {
        const qint64 now = frameClock.nsecsElapsed();
        if (lastFrame >= 0)
            intervals.push_back(double(now - lastFrame) / 1e6);
        lastFrame = now;
    });

    qint64 rssAt10 = -1;
    qint64 peakTo200 = 0;
    const qreal step = 60; // points per frame: a brisk but readable scroll
    QElapsedTimer scrollTimer;
    scrollTimer.start();
    const auto scrollTo = [&](qint64 targetPage, bool down) {
        while (true) {
            const qint64 page = reader.viewModel->currentPageIndex();
            if (down ? page >= targetPage : page <= targetPage)
                return true;
            const qreal contentY = strip->property("contentY").toReal();
            const qreal contentHeight = strip->property("contentHeight").toReal();
            const qreal next = down ? std::min(contentY + step, contentHeight - strip->height()) : std::max(contentY - step, 0.0);
            if (next == contentY) {
                // At the end of what is loaded: wait for the next batch.
                if (!waitFor([&] { return strip->property("contentHeight").toReal() > contentHeight; }, 10'000))
                    return false;
                continue;
            }
            strip->setProperty("contentY", next);
            reader.window->update();
            // One frame about every 16 ms, as a display would ask for them.
            const qint64 due = scrollTimer.elapsed() + 16;
            waitFor([&] { return scrollTimer.elapsed() >= due; }, 100);
            if (down && page >= 10 && rssAt10 < 0)
                rssAt10 = procStatusKb("VmRSS:");
            if (down && page <= 200)
                peakTo200 = std::max(peakTo200, procStatusKb("VmRSS:"));
        }
    };
    if (!scrollTo(longPages - 1, true)) {
        std::fprintf(stderr, "bench_reader: the scroll stopped at page %lld\n", reader.viewModel->currentPageIndex());
        return 1;
    }
    const std::vector<double> downIntervals = intervals;
    const qint64 requestsDown = service.count(QStringLiteral("images"));
    // Back and forth within the last pages, which the memory budget still holds.
    scrollTo(longPages - 40, false);
    scrollTo(longPages - 1, true);
    const qint64 requestsAfter = service.count(QStringLiteral("images"));

    std::printf("P4 memory: RSS at page 10 %lld kB, peak up to page 200 %lld kB, ratio %.2f (goal ≤ 1.50); decoded cache %lld kB\n",
        rssAt10, peakTo200, rssAt10 > 0 ? double(peakTo200) / double(rssAt10) : 0.0, images.memoryCacheCost() / 1024);
    std::printf("P4 frames while scrolling %d pages: %zu frames, p50 %.1f ms, p95 %.1f ms (goal ≤ 20), worst %.1f ms (goal ≤ 50)\n",
        longPages, downIntervals.size(), percentile(downIntervals, 0.5), percentile(downIntervals, 0.95), percentile(downIntervals, 1.0));
    std::printf("P4 requests: %lld page pictures for %d pages going down; %lld more after scrolling back 40 pages and down again\n",
        requestsDown, longPages, requestsAfter - requestsDown);
    return 0;
}
