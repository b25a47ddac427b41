// Opening the home feed against the stand-in service with 100 ms added to every request (the
// API's and the ad service's): the time from building the screen to every rail drawn with its
// content, against one such request alone (one round trip). The five fetches run together, so
// the feed should show within one round trip and 60 ms; covers follow without holding it up.

#include "Morvi_Comic/Home/HomeViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/EngagementService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_HomePlugin)

using namespace morvi;

namespace {

constexpr int kDelayMs = 100;
constexpr int kRounds = 15;

struct Service {
    QProcess process;
    QUrl baseUrl, adminUrl, adHost;
    QString apiKey;
    QByteArray signingKey;

    bool start()
    {
        process.start(QStringLiteral(MORVI_BIN_DIR "/morvi-service"),
            { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--print-config"), QStringLiteral("--admin"),
                QStringLiteral("--comics"), QStringLiteral("20"), QStringLiteral("--demo-user"),
                QStringLiteral("bench:password123") });
        if (!process.waitForStarted(10000))
            return false;
        QByteArray line;
        while (!line.contains('\n')) {
            if (!process.waitForReadyRead(20000))
                return false;
            line += process.readAllStandardOutput();
        }
        const QJsonObject config = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object();
        baseUrl = QUrl(config.value(QStringLiteral("baseUrl")).toString());
        adminUrl = QUrl(config.value(QStringLiteral("adminUrl")).toString());
        adHost = QUrl(config.value(QStringLiteral("adHost")).toString());
        apiKey = config.value(QStringLiteral("apiKey")).toString();
        signingKey = QByteArray::fromHex(config.value(QStringLiteral("signingKeyHex")).toString().toLatin1());
        return baseUrl.isValid() && signingKey.size() == 64;
    }
    ~Service()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

struct DeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QCoro::Task<QJsonObject> admin(QNetworkAccessManager& nam, QUrl url, QByteArray method, QJsonObject body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply, DeleteLater> reply(nam.sendCustomRequest(request, method, QJsonDocument(body).toJson()));
    co_await reply.get();
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

class FixedToken final : public TokenProvider {
public:
    QString token;
    QCoro::Task<std::optional<QString>> accessToken() override { co_return std::optional<QString>(QString(token)); }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

QUrl adminPath(const Service& service, const QString& path)
{
    QUrl url = service.adminUrl;
    url.setPath(url.path() + path);
    return url;
}

/// Every following request waits `kDelayMs` first, `times` requests in all.
QCoro::Task<void> delayNext(QNetworkAccessManager& nam, const Service& service, int times)
{
    QJsonObject fault;
    fault.insert(QStringLiteral("route"), QStringLiteral("*"));
    fault.insert(QStringLiteral("status"), 0);
    fault.insert(QStringLiteral("delayMs"), kDelayMs);
    fault.insert(QStringLiteral("times"), times);
    const QUrl url = adminPath(service, QStringLiteral("/faults"));
    (void)co_await admin(nam, url, QByteArray("POST"), fault);
}

QQuickItem* child(QQuickItem* root, const char* name)
{
    return root->findChild<QQuickItem*>(QString::fromLatin1(name));
}

/// Every rail shows its comics, its empty text or its error; the continue-reading section has
/// left its placeholders.
bool everyRailShown(QQuickItem* page)
{
    for (const char* rail : { "forYouRail", "latestUpdatesRail", "rankingsRail" }) {
        QQuickItem* r = child(page, rail);
        if (!r || child(r, "railPlaceholders")->isVisible())
            return false;
        if (!child(r, "railList")->isVisible() && !child(r, "railEmpty")->isVisible() && !child(r, "railError")->isVisible())
            return false;
    }
    return !child(page, "continueReadingPlaceholders")->isVisible();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    Service service;
    if (!service.start()) {
        std::fprintf(stderr, "could not start morvi-service\n");
        return 1;
    }

    QNetworkAccessManager nam;
    FixedToken tokens;
    auto client = std::make_shared<APIClient>(service.baseUrl, service.apiKey, service.signingKey, &nam, &tokens);
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults);
    auto comicService = std::make_shared<ComicService>(client);
    auto historyService = std::make_shared<ReadingHistoryService>(client);
    HomeViewModel::Services services;
    services.comicService = comicService;
    services.recommendationService = std::make_shared<RecommendationService>(client);
    services.engagementService = std::make_shared<EngagementService>(client);
    services.readingHistoryService = historyService;
    services.adService = std::make_shared<AdService>(service.adHost, &nam);
    services.progressStore = &store;

    QJsonObject who;
    who.insert(QStringLiteral("username"), QStringLiteral("bench"));
    tokens.token = QCoro::waitFor(admin(nam, adminPath(service, QStringLiteral("/tokens")), QByteArray("POST"), who))
                       .value(QStringLiteral("accessToken"))
                       .toString();
    // Something to continue: three comics read.
    const ComicsListData list = QCoro::waitFor(comicService->listComics(3, std::nullopt, std::nullopt, std::nullopt));
    EpisodeService episodes(client);
    for (const Comic& comic : list.comics) {
        const EpisodesListData first = QCoro::waitFor(episodes.listEpisodes(comic.id, 1, std::nullopt, std::nullopt));
        if (first.episodes.isEmpty())
            continue;
        UpsertReadingHistoryPayload payload;
        payload.episodeId = first.episodes.first().id;
        payload.episodeOrder = first.episodes.first().order;
        payload.episodeTitle = first.episodes.first().title;
        payload.pageIndex = 1;
        payload.totalPages = 10;
        (void)QCoro::waitFor(historyService->upsertReadingHistory(comic.id, payload));
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(390, 844);
    window.show();
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Home/HomeView.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "the screen does not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }

    // One round trip: a single delayed request.
    QList<double> single;
    for (int i = 0; i < 5; ++i) {
        QCoro::waitFor(delayNext(nam, service, 1));
        QElapsedTimer timer;
        timer.start();
        (void)QCoro::waitFor(comicService->listComics(10, std::nullopt, ComicSort::updated, std::nullopt));
        single.append(double(timer.nsecsElapsed()) / 1e6);
    }

    QList<double> opens;
    // Round 0 warms up (first use of the QML types, connections, caches) and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        QCoro::waitFor(delayNext(nam, service, 5));

        QElapsedTimer timer;
        timer.start();
        // As the shell opens the feed: its view model, then the screen, whose appearance loads.
        auto* viewModel = new HomeViewModel(services);
        QObject* object = component.createWithInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel) } });
        auto* page = qobject_cast<QQuickItem*>(object);
        if (!page) {
            std::fprintf(stderr, "the screen did not load: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        viewModel->setParent(page);
        page->setParentItem(window.contentItem());
        page->setSize(window.size());

        // Shown = the first frame drawn after every rail had its content.
        bool drawn = false;
        const auto connection = QObject::connect(&window, &QQuickWindow::afterRendering, [&] {
            if (everyRailShown(page))
                drawn = true;
        });
        while (!drawn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            window.update();
            if (timer.elapsed() > 10000) {
                std::fprintf(stderr, "the rails never showed\n");
                return 1;
            }
        }
        if (round > 0)
            opens.append(double(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(connection);
        if (!viewModel->latestComics().isLoaded() || viewModel->continueReading().items.isEmpty()) {
            std::fprintf(stderr, "the feed did not load\n");
            return 1;
        }
        delete page;
        // Let the covers that started loading finish or be dropped before the next round.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    const double rtt = median(single);
    const double open = median(opens);
    std::printf("home open -> every rail shown, %d ms added per request: median %.1f ms (min %.1f, max %.1f) over %d "
                "opens; one round trip %.1f ms; over one round trip %.1f ms (goal <= 60)\n",
        kDelayMs, open, *std::min_element(opens.begin(), opens.end()), *std::max_element(opens.begin(), opens.end()),
        kRounds, rtt, open - rtt);
    return open - rtt <= 60 ? 0 : 2;
}
