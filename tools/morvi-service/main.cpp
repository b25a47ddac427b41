// morvi-service: a local stand-in of the Morvi Comic web service for the
// app's integration tests and the demo. Loopback only.

#include "AdMedia.h"
#include "Admin.h"
#include "Auth.h"
#include "Catalogue.h"
#include "Clock.h"
#include "Config.h"
#include "Images.h"
#include "KeptKeys.h"
#include "Paging.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Settings.h"
#include "Signature.h"
#include "Store.h"
#include "Tls.h"
#include "Uploads.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

int fail(const QString& message)
{
    std::fprintf(stderr, "morvi-service: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Started by hand from a login without a runtime folder (su, a container), the GUI application
    // would say so and leave a folder of its own in /tmp: it gets one that goes with the service.
    std::optional<QTemporaryDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir.emplace();
        if (runtimeDir->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvi-service"));

    QString error;
    const auto parsed = parseCommandLine(QCoreApplication::arguments(), &error);
    if (!parsed) {
        if (error.startsWith(QLatin1String("Usage:"))) {
            std::fprintf(stdout, "%s", qPrintable(error));
            return 0;
        }
        return fail(error);
    }
    ServiceConfig config = *parsed;

    std::optional<QTemporaryDir> tempDir;
    QString dataDir = config.dataDir;
    if (dataDir.isEmpty()) {
        tempDir.emplace(QDir::tempPath() + QStringLiteral("/morvi-service-XXXXXX"));
        if (!tempDir->isValid())
            return fail(QStringLiteral("cannot create a temporary data directory"));
        dataDir = tempDir->path();
    }
    if (!QDir().mkpath(dataDir + QStringLiteral("/images")))
        return fail(QStringLiteral("cannot create data directory %1").arg(dataDir));
    const QString databasePath = dataDir + QStringLiteral("/morvi-service.sqlite");
    // A lasting directory hands its clients the same keys run after run.
    const bool lasting = !tempDir.has_value();
    if (lasting) {
        QString problem;
        useKeptKeys(dataDir, config, &problem);
        if (!problem.isEmpty())
            std::fprintf(stderr, "morvi-service: %s; new keys are made\n", qPrintable(problem));
    }

    ServiceClock clock;
    auto store = std::make_unique<Store>(databasePath);
    try {
        store->open();
        if (!catalogue::seed(*store, config.comicCount, config.seed, config.longStripPages, &error)) {
            if (!error.isEmpty())
                return fail(error);
            // The directory holds another catalogue: start it afresh.
            std::fprintf(stderr, "morvi-service: %s holds another catalogue; starting afresh\n", qPrintable(dataDir));
            store.reset();
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(databasePath + QLatin1String(suffix));
            QDir(dataDir + QStringLiteral("/images")).removeRecursively();
            QDir(dataDir + QStringLiteral("/uploads")).removeRecursively();
            QDir().mkpath(dataDir + QStringLiteral("/images"));
            store = std::make_unique<Store>(databasePath);
            store->open();
            if (!catalogue::seed(*store, config.comicCount, config.seed, config.longStripPages, &error))
                return fail(error.isEmpty() ? QStringLiteral("cannot seed the catalogue") : error);
        }
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }

    Accounts accounts(*store, clock, config);
    try {
        for (const DemoAccount& demo : config.demoAccounts)
            accounts.ensureUser(demo.username, demo.password, demo.username);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("cannot seed demo account: %1").arg(QString::fromUtf8(e.what())));
    }

    // Uploaded pictures are checked against their header first; this caps what a decoder may
    // allocate should a header lie.
    QImageReader::setAllocationLimit(128);
    RuntimeSettings settings(config.avatarDelayMs, *appUpdateModeFromString(config.appUpdate));
    settings.setTallPageHeight(config.tallPageHeight);
    ImageStore images(dataDir + QStringLiteral("/images"), *store, settings);
    PageTokens pageTokens;
    SignatureVerifier signatures(config.signingKey, clock, config.signatureWindowSec);
    AdminState admin(config.admin);
    AvatarUploads uploads(dataDir + QStringLiteral("/uploads"), *store, clock, settings);
    AdMedia adMedia(dataDir + QStringLiteral("/media"));
    ServiceContext ctx{config, clock, *store, accounts, images, pageTokens, signatures, admin, settings, uploads, adMedia, {}, {}, {}};

    Router router(ctx);
    registerAuthRoutes(router, ctx);
    registerUserRoutes(router, ctx);
    registerComicRoutes(router, ctx);
    registerReactionRoutes(router, ctx);
    registerEpisodeRoutes(router, ctx);
    registerSearchRoutes(router, ctx);
    registerEngagementRoutes(router, ctx);
    registerHistoryRoutes(router, ctx);
    registerRecommendationRoutes(router, ctx);
    registerBookmarkRoutes(router, ctx);
    registerCommentRoutes(router, ctx);
    registerAppUpdateRoutes(router, ctx);
    registerImageRoutes(router, ctx);
    registerAdminRoutes(router, ctx);

    // The ad service is another host to the client: its own listener and routes, sharing the
    // counters, recorded requests and faults of the admin interface.
    Router adRouter(ctx);
    registerAdRoutes(adRouter, ctx);

    // The authority and certificates stay with the data: a client told to trust the authority
    // once goes on trusting the service run after run.
    std::optional<tls::Authority> authority;
    if (!config.plainHttp) {
        authority = tls::Authority::prepare(dataDir + QStringLiteral("/tls"), &error);
        if (!authority)
            return fail(error);
    }
    const QString scheme = authority ? QStringLiteral("https") : QStringLiteral("http");
    const auto encrypt = [&](HttpService& service, const QString& listener, tls::Context context) {
        AdminState* admin = &ctx.admin;
        service.encrypt(std::move(context), [admin, listener](bool resumed) { admin->countHandshake(listener, resumed); });
    };

    HttpService http(ctx, router);
    if (authority)
        encrypt(http, QStringLiteral("api"), authority->serverContext());
    const quint16 port = http.bind(config.port);
    if (port == 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(config.port));
    ctx.publicBaseUrl = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port);
    ctx.imageBaseUrl = ctx.publicBaseUrl;
    HttpService adHttp(ctx, adRouter);
    if (authority)
        encrypt(adHttp, QStringLiteral("ads"), authority->serverContext());
    quint16 adPort = adHttp.bind(config.adPort);
    if (adPort == 0 && config.adPort != 0 && !config.adPortGiven) {
        // The kept port is taken: clients must be told the new one.
        std::fprintf(stderr, "morvi-service: the ad service's last port %u is taken; another is used\n", unsigned(config.adPort));
        adPort = adHttp.bind(0);
    }
    if (adPort == 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1 for the ad service").arg(config.adPort));
    ctx.adBaseUrl = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(adPort);

    // The API once more behind each certificate fault. A client refusing them sends nothing, so
    // the route counters, shared with the real listener, stay where they were.
    std::vector<std::unique_ptr<HttpService>> faulty;
    QJsonObject faultyUrls;
    if (config.faultyTls) {
        for (const tls::FaultyIdentity& identity : tls::faults()) {
            tls::Context context = authority->faultyContext(identity.fault, &error);
            if (!context)
                return fail(error);
            const QString name = QLatin1String(identity.name);
            auto& service = faulty.emplace_back(std::make_unique<HttpService>(ctx, router));
            encrypt(*service, name, std::move(context));
            const quint16 faultyPort = service->bind(0);
            if (faultyPort == 0)
                return fail(QStringLiteral("cannot listen on 127.0.0.1 for the %1 certificate").arg(name));
            faultyUrls.insert(name, QStringLiteral("https://127.0.0.1:%1").arg(faultyPort));
        }
        if (!config.faultyImages.isEmpty()) {
            if (!faultyUrls.contains(config.faultyImages))
                return fail(QStringLiteral("--faulty-images: no certificate fault is called %1").arg(config.faultyImages));
            ctx.imageBaseUrl = faultyUrls.value(config.faultyImages).toString();
        }
    }
    if (lasting) {
        QString keepError;
        if (!keepKeys(dataDir, config, adPort, &keepError))
            return fail(keepError);
    }
    adMedia.start();

    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(QStringLiteral("cannot create signal pipe"));
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    http.start();
    adHttp.start();
    for (const auto& service : faulty)
        service->start();

    if (config.printConfig) {
        QJsonObject settings{
            {QStringLiteral("baseUrl"), ctx.publicBaseUrl},
            {QStringLiteral("apiKey"), config.apiKey},
            {QStringLiteral("signingKeyHex"), QString::fromLatin1(config.signingKey.toHex())},
            {QStringLiteral("adHost"), ctx.adBaseUrl},
            {QStringLiteral("adminUrl"), config.admin ? QJsonValue(ctx.publicBaseUrl + QStringLiteral("/__admin")) : QJsonValue()},
            {QStringLiteral("dataDir"), dataDir},
            // The authority a client adds to the system's to trust both listeners.
            {QStringLiteral("caFile"), authority ? QJsonValue(authority->caFile()) : QJsonValue()},
        };
        if (config.faultyTls)
            settings.insert(QStringLiteral("faultyUrls"), faultyUrls);
        std::fprintf(stdout, "%s\n", QJsonDocument(settings).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }

    const int code = app.exec();
    // The stop ends the connections still served (a client that stalls halfway through a request
    // or does not read its answer), so the workers end at once and the service ends normally, its
    // exit checks run. Only a handler that never returns is left behind: then the process ends
    // without its teardown and says so, as a failure.
    adHttp.beginStop();
    http.beginStop();
    bool othersStopped = true;
    for (const auto& service : faulty)
        service->beginStop();
    for (const auto& service : faulty)
        othersStopped = service->stop(std::chrono::seconds(10)) && othersStopped;
    const bool adStopped = adHttp.stop(std::chrono::seconds(10));
    if (!http.stop(std::chrono::seconds(10)) || !adStopped || !othersStopped) {
        std::fprintf(stderr, "morvi-service: a request was still being handled 10 s after the stop; "
            "ending without the teardown\n");
        store->freezeForExit();
        if (tempDir)
            tempDir->remove();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(3);
    }
    return code;
}
