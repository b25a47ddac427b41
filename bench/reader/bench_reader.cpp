// The reader against the stand-in, offscreen:
//  P4  a 300-page episode of tall pages scrolled top to bottom in the vertical strip: resident
//      memory at page 10 and its peak up to page 200; the frame intervals of the scroll once the
//      first page shows; how often each page picture was requested after scrolling back and forth.
//  P5  open → first page shown with 100 ms added to every reply of the stand-in.
//
//   bench_reader [--runs 3] [--opens 6] [--pages 300] [--service path/to/morvi-service]
//
// Every run is a fresh process of its own (a cold start, memory not shaped by an earlier run)
// with its own stand-in; the summary gives the median and the range over the runs, and the load
// average, since a busy machine stretches every figure.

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
#include <QRegularExpression>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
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
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_ReaderPlugin)

using namespace morvi;

namespace {

// Waits in an event loop of its own, looking every 2 ms: spinning would take a core from the
// decoders and the stand-in and stretch the very frames being measured, and only a running loop
// deletes what was handed to deleteLater() (the pictures of rows that left the view).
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

bool anyItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& test)
{
    if (test(root))
        return true;
    const QList<QQuickItem*> children = root->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return anyItem(child, test); });
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// One measurement in this process, printed as "RESULT name=value ..." lines.
int measure(QGuiApplication& app, const QString& servicePath, int longPages, int opens, const QString& what)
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
    // Its first batch of pages is asked for once here, so that the stand-in's own first build of
    // that list is not counted as the reader's.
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
        // As the reader's cover does: the opening fetches go out before the items are made.
        reader.viewModel->startLoading();
        QQmlComponent component(&engine);
        component.setData("import MorviComic.Reader\nReaderView { loadOnAppear: false }", QUrl(QStringLiteral("qrc:/bench/Reader.qml")));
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
    // A page row's picture (not an ad's) is ready; page rows are items of the strip, not its
    // children.
    const auto firstPageShown = [](Reader& reader) {
        auto* strip = reader.window->contentItem()->findChild<QQuickItem*>(QStringLiteral("verticalStrip"));
        if (!strip)
            return false;
        reader.strip = strip;
        return anyItem(strip, [](QQuickItem* item) {
            return item->objectName() == QLatin1String("pageImage") && item->property("ready").toBool();
        });
    };

    if (what == QLatin1String("open")) {
        // ---- P5: open → first page shown, 100 ms added to every reply ----
        service.admin("POST", QStringLiteral("/faults"),
            { { QStringLiteral("route"), QStringLiteral("*") }, { QStringLiteral("status"), 0 }, { QStringLiteral("delayMs"), 100 },
                { QStringLiteral("times"), 100000 } });
        QStringList times;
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
            if (!waitFor([&] { return firstPageShown(reader); }, 30'000)) {
                std::fprintf(stderr, "bench_reader: the first page never showed\n");
                return 1;
            }
            times.append(QString::number(timer.elapsed()));
            reader.window.reset();
            ImageLoader::setShared(&images);
        }
        service.admin("DELETE", QStringLiteral("/faults"));
        std::printf("RESULT opens=%s\n", qPrintable(times.join(u',')));
        return 0;
    }

    // ---- P4: scroll the whole episode ----
    Reader reader;
    if (!openReader(reader) || !waitFor([&] { return firstPageShown(reader); }, 30'000)) {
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
    std::printf("RESULT rss10=%lld peak200=%lld ratio=%.3f pagecache=%lld sharedcache=%lld frames=%zu p50=%.2f p95=%.2f worst=%.2f "
                "requests=%lld repeats=%lld\n",
        rssAt10, peakTo200, rssAt10 > 0 ? double(peakTo200) / double(rssAt10) : 0.0, images.pageMemoryCacheCost() / 1024,
        images.memoryCacheCost() / 1024, downIntervals.size(), percentile(downIntervals, 0.5), percentile(downIntervals, 0.95),
        percentile(downIntervals, 1.0), requestsDown, requestsAfter - requestsDown);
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

QString spread(std::vector<double> values, const char* format)
{
    if (values.empty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QString::asprintf("median %s (%s – %s)", qPrintable(QString::asprintf(format, percentile(values, 0.5))),
        qPrintable(QString::asprintf(format, values.front())), qPrintable(QString::asprintf(format, values.back())));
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
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("pages of the long episode"), QStringLiteral("n"),
        QStringLiteral("300"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("processes per measurement"), QStringLiteral("n"),
        QStringLiteral("3"));
    const QCommandLineOption opensOption(QStringLiteral("opens"), QStringLiteral("opens per process (the first is cold)"),
        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("open or scroll"), QStringLiteral("what"));
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("one measurement in this process"), QStringLiteral("what"));
    parser.addOptions({ serviceOption, pagesOption, runsOption, opensOption, onlyOption, childOption });
    parser.process(app);
    const int longPages = parser.value(pagesOption).toInt();
    const int opens = std::max(2, parser.value(opensOption).toInt());
    if (parser.isSet(childOption))
        return measure(app, parser.value(serviceOption), longPages, opens, parser.value(childOption));

    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString only = parser.value(onlyOption);
    const QStringList common { QStringLiteral("--service"), parser.value(serviceOption), QStringLiteral("--pages"),
        QString::number(longPages), QStringLiteral("--opens"), QString::number(opens) };
    std::printf("bench_reader: %d runs each; load average before %s\n", runs, loadAverage().constData());
    std::fflush(stdout);

    if (only.isEmpty() || only == QLatin1String("open")) {
        std::vector<double> cold;
        std::vector<double> warm;
        for (int run = 0; run < runs; ++run) {
            const auto values = runChild(common + QStringList { QStringLiteral("--child"), QStringLiteral("open") });
            if (!values)
                return 1;
            const QStringList times = values->value(QStringLiteral("opens")).split(u',');
            for (qsizetype i = 0; i < times.size(); ++i)
                (i == 0 ? cold : warm).push_back(times[i].toDouble());
        }
        std::printf("P5 open → first page shown, +100 ms per reply (goal ≤ 2 × 100 + 60 = 260 ms):\n"
                    "   later opens %s ms over %zu opens; first open of a process %s ms\n",
            qPrintable(spread(warm, "%.0f")), warm.size(), qPrintable(spread(cold, "%.0f")));
        std::fflush(stdout);
    }
    if (only.isEmpty() || only == QLatin1String("scroll")) {
        std::map<QString, std::vector<double>> figures;
        for (int run = 0; run < runs; ++run) {
            const auto values = runChild(common + QStringList { QStringLiteral("--child"), QStringLiteral("scroll") });
            if (!values)
                return 1;
            for (auto it = values->cbegin(); it != values->cend(); ++it)
                figures[it.key()].push_back(it.value().toDouble());
        }
        std::printf("P4 memory: RSS at page 10 %s kB, peak up to page 200 %s kB, ratio %s (goal ≤ 1.50); "
                    "decoded pages cache at the end %s kB\n",
            qPrintable(spread(figures[QStringLiteral("rss10")], "%.0f")), qPrintable(spread(figures[QStringLiteral("peak200")], "%.0f")),
            qPrintable(spread(figures[QStringLiteral("ratio")], "%.2f")), qPrintable(spread(figures[QStringLiteral("pagecache")], "%.0f")));
        std::printf("P4 frames scrolling %d pages: p50 %s ms, p95 %s ms (goal ≤ 20), worst %s ms (goal ≤ 50), %s frames a run\n",
            longPages, qPrintable(spread(figures[QStringLiteral("p50")], "%.1f")), qPrintable(spread(figures[QStringLiteral("p95")], "%.1f")),
            qPrintable(spread(figures[QStringLiteral("worst")], "%.1f")), qPrintable(spread(figures[QStringLiteral("frames")], "%.0f")));
        std::printf("P4 requests: %s page pictures going down; %s more after scrolling back 40 pages and down again\n",
            qPrintable(spread(figures[QStringLiteral("requests")], "%.0f")), qPrintable(spread(figures[QStringLiteral("repeats")], "%.0f")));
    }
    std::printf("bench_reader: load average after %s\n", loadAverage().constData());
    return 0;
}
