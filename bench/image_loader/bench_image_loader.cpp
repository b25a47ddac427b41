// Cover loading against the local stand-in service: a grid of covers loaded cold (network), warm
// (memory) and after a restart of the loader (disk), then the same covers at full size under the
// memory cap. Prints requests seen by the service, time to all-ready and resident memory, and
// fails (exit 1) when a phase sends requests it should not or memory exceeds cap + 20 MB.
// Each run is a process of its own (so its peak memory is its own) against one stand-in; the
// times and peaks are the median of the runs with the lowest and highest, and every run must
// keep to the requests and the limit.
//
//   bench_image_loader [--service PATH] [--covers N] [--cap-mb MB] [--runs 5]

#include "MorviUI/ImageLoader.h"
#include "bench/support/StandInTiming.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

using namespace morvi;

namespace {

// Returns the first number after `field` in this process's /proc status, in kB, or -1 when the
// file cannot be opened or no line starts with `field`. For "VmRSS:   51200 kB" the prefix is cut,
// the rest trimmed to "51200 kB", and the first word gives 51200. `field` must include the colon,
// or the colon would spoil the number.
qint64 procStatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts counting the peak resident size from now (Linux: writing 5 to clear_refs).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // When the file cannot be opened the mark stays as it was, and later VmHWM readings also cover
    // the process's start-up.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the event loop until `done` holds or the time is up, so network replies and loader signals
// are delivered from inside this call. `done` is tested before the clock: a condition already met
// returns true without handling a single event.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

class StandIn {
public:
    bool start(const QString& program, int comics)
    {
        m_process.setProgram(program);
        m_process.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--admin"), QStringLiteral("--plain-http"),
                                 QStringLiteral("--print-config"), QStringLiteral("--comics"), QString::number(comics) });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10'000))
            return false;
        // The service's first output line carries its settings. An exit ends the wait too, so a
        // service that dies at once does not cost the full minute; with no line to read the base
        // address stays empty and start() reports failure.
        if (!waitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 60'000))
            return false;
        const QJsonObject settings = QJsonDocument::fromJson(m_process.readLine()).object();
        m_base = settings.value(QStringLiteral("baseUrl")).toString();
        return !m_base.isEmpty();
    }
    // One started by another process.
    void attach(const QString& base) { m_base = base; }
    QString base() const { return m_base; }
    ~StandIn()
    {
        // After attach() no process was ever started here, so a child run that ends leaves the
        // parent's service running.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5'000))
                m_process.kill();
        }
    }

    // Covers are numbered from 1 and padded to four digits: 7 gives comic-0007.jpg.
    QString coverUrl(int i) const
    {
        return m_base + QStringLiteral("/images/covers/comic-%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    }

    // Requests the service has counted for the image route.
    qint64 imageRequests()
    {
        const QByteArray body = call("GET", QStringLiteral("/__admin/counts"));
        // A missing key or an unreadable body counts as 0. Callers take the difference of two
        // readings, so the counter need not start at zero.
        return QJsonDocument::fromJson(body).object().value(QStringLiteral("routes")).toObject()
            .value(QStringLiteral("images")).toInteger();
    }
    void resetCounts() { call("POST", QStringLiteral("/__admin/reset")); }

    // The service draws a picture on first request; drawing is not what is measured here.
    bool warm(int covers)
    {
        int pending = covers;
        bool ok = true;
        for (int i = 1; i <= covers; ++i) {
            QNetworkReply* reply = m_network.get(QNetworkRequest(QUrl(coverUrl(i))));
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
                // One failed reply settles the result, but the count still goes down, so the wait
                // ends when all have answered and not at its timeout.
                ok = ok && reply->error() == QNetworkReply::NoError;
                --pending;
                // The reply is still emitting its signal here, so it must not be deleted directly.
                reply->deleteLater();
            });
        }
        // The wait has to come first: `ok` means something only once every reply is in.
        return waitFor([&] { return pending == 0; }, 120'000) && ok;
    }

private:
    // Sends a request and blocks, with events still running, for up to ten seconds. After that the
    // body is whatever has arrived, possibly nothing.
    QByteArray call(const QByteArray& verb, const QString& path)
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = m_network.sendCustomRequest(request, verb, verb == "POST" ? QByteArray("{}") : QByteArray());
        waitFor([&] { return reply->isFinished(); }, 10'000);
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    QProcess m_process;
    QString m_base;
    QNetworkAccessManager m_network;
};

struct Phase {
    const char* name;
    qint64 requests = 0;
    qint64 expectedRequests = 0;
    qint64 milliseconds = 0;
    int failed = 0;
    // Highest resident size since resetPeak(), less the baseline. The mark is reset once per run
    // and not per phase, so this figure never falls from one phase to the next.
    qint64 peakOverBaselineKb = 0;
    qint64 memoryCacheKb = 0;
};

// Loads covers 1 to `covers` through `loader` and records what it cost. Requests are the service's
// counter after the phase less the counter before, so nothing else may fetch images from the
// service meanwhile.
Phase runPhase(const char* name, ImageLoader& loader, StandIn& service, int covers, QSize box, qint64 expected,
               qint64 baselineKb)
{
    Phase phase { name };
    phase.expectedRequests = expected;
    const qint64 before = service.imageRequests();
    int pending = covers;
    std::vector<std::unique_ptr<ImageRequest>> requests;
    QElapsedTimer timer;
    timer.start();
    // The whole grid asks at once, as a screen of covers appearing does. Pictures are let go on
    // arrival, as off-screen rows do: only the loader's cache keeps them.
    for (int i = 1; i <= covers; ++i) {
        ImageRequest* request = loader.load(QUrl(service.coverUrl(i)), box);
        // Connected after load() has returned, so the count depends on the loader answering later,
        // from the event loop: a signal sent inside load() would be missed and the phase would
        // wait out its timeout.
        QObject::connect(request, &ImageRequest::ready, [&pending](const QImage&) { --pending; });
        QObject::connect(request, &ImageRequest::failed, [&pending, &phase] {
            --pending;
            ++phase.failed;
        });
        requests.emplace_back(request);
    }
    waitFor([&] { return pending == 0; }, 120'000);
    // Read before the service is asked for its counter, to keep that round trip out of the time.
    phase.milliseconds = timer.elapsed();
    // The handlers hold references to `pending` and `phase`, so the requests go before those
    // locals do.
    requests.clear();
    phase.requests = service.imageRequests() - before;
    phase.peakOverBaselineKb = procStatusKb("VmHWM:") - baselineKb;
    phase.memoryCacheKb = loader.memoryCacheCost() / 1024;
    return phase;
}

// One run in this process against the stand-in at `base`: a line per phase,
// "PHASE index requests expected ms failed peakKb cacheKb".
int runOnce(const QString& base, int covers, qint64 capBytes)
{
    StandIn service;
    service.attach(base);
    // A fresh directory for each run makes the first phase truly cold. Declared before the loader,
    // it is removed only after the loader is gone.
    QTemporaryDir cacheDir;
    ImageLoader::Options options;
    options.diskCacheDirectory = cacheDir.path();
    options.memoryCacheBytes = capBytes;
    const QSize cardBox(240, 340); // a 120 x 170 card cover at device pixel ratio 2

    // Events left from start-up are handled first, so that their memory falls into the baseline.
    // The baseline is then read before the peak is reset.
    QCoreApplication::processEvents();
    const qint64 baselineKb = procStatusKb("VmRSS:");
    resetPeak();

    std::vector<Phase> phases;
    auto loader = std::make_unique<ImageLoader>(options);
    phases.push_back(runPhase("cold (network)", *loader, service, covers, cardBox, covers, baselineKb));
    phases.push_back(runPhase("warm (memory)", *loader, service, covers, cardBox, 0, baselineKb));
    // Only the memory cache is lost here; the new loader gets the same directory, so the covers
    // must come from disk. It is built before the old one is destroyed, so both exist for a
    // moment.
    loader = std::make_unique<ImageLoader>(options);
    phases.push_back(runPhase("restarted (disk)", *loader, service, covers, cardBox, 0, baselineKb));
    // Full-size decodes add up to well over the cap: the cache must evict, not grow.
    phases.push_back(runPhase("full size, over cap (disk)", *loader, service, covers, QSize(), 0, baselineKb));
    for (size_t i = 0; i < phases.size(); ++i) {
        const Phase& p = phases[i];
        // The parent splits this line at spaces and wants exactly eight fields. The phase's name
        // contains spaces, so its index is sent instead.
        std::printf("PHASE %zu %lld %lld %lld %d %lld %lld\n", i, p.requests, p.expectedRequests, p.milliseconds, p.failed,
                    p.peakOverBaselineKb, p.memoryCacheKb);
    }
    // A run passes no judgement on its figures; the parent compares them with the limits.
    return 0;
}

} // namespace

// Plays two parts. Without --child it starts the service, has it draw the covers, runs this same
// program once per run and judges the figures; with --child it makes one run and prints them. Exit
// status 2 means no valid measurement, 1 a missed limit.
int main(int argc, char** argv)
{
    // Has to be set before the application object exists, which picks its platform plugin when
    // constructed. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serviceOption(QStringLiteral("service"), QStringLiteral("morvi-service binary"),
                                           QStringLiteral("path"),
                                           QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/morvi-service"));
    const QCommandLineOption coversOption(QStringLiteral("covers"), QStringLiteral("covers in the grid"),
                                          QStringLiteral("n"), QStringLiteral("60"));
    const QCommandLineOption capOption(QStringLiteral("cap-mb"), QStringLiteral("memory cache cap"),
                                       QStringLiteral("mb"), QStringLiteral("32"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs, each a process of its own"),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("one run against the stand-in at this address"),
                                         QStringLiteral("base"));
    parser.addOptions({ serviceOption, coversOption, capOption, runsOption, childOption });
    parser.addHelpOption();
    parser.process(app);
    // Text that is not a number converts to 0 and so becomes 1, not the option's default.
    const int covers = std::max(1, parser.value(coversOption).toInt());
    const int capMb = std::max(1, parser.value(capOption).toInt());
    // The long long factor keeps the product out of int, which a cap of 2048 MB would overflow.
    const qint64 capBytes = capMb * 1024ll * 1024;
    if (parser.isSet(childOption))
        return runOnce(parser.value(childOption), covers, capBytes);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    if (!QFileInfo(parser.value(serviceOption)).isExecutable()) {
        std::fprintf(stderr, "bench_image_loader: no stand-in service at %s (build target morvi-service or pass --service)\n",
                     qPrintable(parser.value(serviceOption)));
        return 2;
    }
    StandIn service;
    if (!service.start(parser.value(serviceOption), covers) || !service.warm(covers)) {
        std::fprintf(stderr, "bench_image_loader: the stand-in service did not start or serve covers\n");
        return 2;
    }
    service.resetCounts();
    std::printf("image loader: %d covers of the stand-in, memory cap %d MB, %d runs; load average before %s\n", covers, capMb,
                runs, bench::loadAverage().constData());

    // Must stay in the order in which runOnce() makes its phases: a child's index picks the name
    // here.
    static constexpr const char* names[] = { "cold (network)", "warm (memory)", "restarted (disk)", "full size, over cap (disk)" };
    constexpr size_t kPhases = std::size(names);
    std::vector<double> milliseconds[kPhases], peakMb[kPhases], cacheMb[kPhases];
    qint64 expected[kPhases] = {};
    qint64 mostRequests[kPhases] = {};
    bool ok = true;
    // In kB, as the readings are: a cap of 32 MB gives 32768 + 20480 = 53248.
    const qint64 limitKb = capBytes / 1024 + 20 * 1024;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs follow one another, so they never compete for the service or mix their requests in
        // its counter. Covers and cap are passed on so that the child measures what the parent
        // judges.
        child.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("--child"), service.base(), QStringLiteral("--covers"), QString::number(covers),
                      QStringLiteral("--cap-mb"), QString::number(capMb) });
        if (!child.waitForFinished(10 * 60 * 1000) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_image_loader: run %d failed\n", run + 1);
            return 2;
        }
        size_t seen = 0;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // Skips other output, including the empty piece after the last newline.
            if (f.size() != 8 || f[0] != "PHASE")
                continue;
            // A negative index turns into a huge unsigned value and is dropped by the check below.
            const size_t i = size_t(f[1].toInt());
            if (i >= kPhases)
                continue;
            ++seen;
            const qint64 requests = f[2].toLongLong();
            expected[i] = f[3].toLongLong();
            mostRequests[i] = std::max(mostRequests[i], requests);
            milliseconds[i].push_back(f[4].toDouble());
            peakMb[i].push_back(f[6].toDouble() / 1024);
            cacheMb[i].push_back(f[7].toDouble() / 1024);
            // Requests must match exactly in each run, so too few fail as well. The table shows
            // only the highest count, and can read 60/60 beside a FAIL when one run sent 59.
            ok = ok && requests == expected[i] && f[5].toInt() == 0 && f[6].toLongLong() <= limitKb
                && f[7].toLongLong() <= capBytes / 1024;
        }
        // A run with phases missing is not a measurement, so it ends the benchmark instead of
        // thinning out the medians.
        if (seen != kPhases) {
            std::fprintf(stderr, "bench_image_loader: run %d reported %zu phases\n", run + 1, seen);
            return 2;
        }
    }

    std::printf("median (lowest - highest) of %d runs; requests: the most any run sent / expected\n", runs);
    std::printf("%-28s %9s %20s %22s %20s\n", "phase", "requests", "all ready ms", "peak RSS +base MB", "memory cache MB");
    for (size_t i = 0; i < kPhases; ++i) {
        std::printf("%-28s %4lld/%-4lld %20s %22s %20s\n", names[i], mostRequests[i], expected[i],
                    bench::spreadText(milliseconds[i], "%.0f").constData(), bench::spreadText(peakMb[i], "%.1f").constData(),
                    bench::spreadText(cacheMb[i], "%.1f").constData());
    }
    std::printf("limit, every run: peak RSS over baseline <= cap + 20 MB = %lld MB, requests as expected, none failed -> %s\n",
                limitKb / 1024, ok ? "PASS" : "FAIL");
    std::printf("bench_image_loader: load average after %s\n", bench::loadAverage().constData());
    return ok ? 0 : 1;
}
