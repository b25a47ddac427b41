// Opening a comic page against the stand-in service with 100 ms added to every request (the API's
// and the ad service's): the time from building the page to its content drawn on screen, against
// one such request alone (one round trip). The five fetches run together, so the page should show
// within one round trip and 60 ms; covers and thumbnails follow without holding it up.

#include "Morvi_Comic/ComicDetail/ComicDetailScreens.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/RecommendationService.h"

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
Q_IMPORT_QML_PLUGIN(MorviComic_ComicDetailPlugin)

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
    ComicDetailDependencies dependencies;
    dependencies.comicService = std::make_shared<ComicService>(client);
    dependencies.episodeService = std::make_shared<EpisodeService>(client);
    dependencies.recommendationService = std::make_shared<RecommendationService>(client);
    dependencies.bookmarkService = std::make_shared<BookmarkService>(client);
    dependencies.commentService = std::make_shared<CommentService>(client);
    dependencies.adService = std::make_shared<AdService>(service.adHost, &nam);
    dependencies.userDefaults = &defaults;

    QJsonObject who;
    who.insert(QStringLiteral("username"), QStringLiteral("bench"));
    tokens.token = QCoro::waitFor(admin(nam, adminPath(service, QStringLiteral("/tokens")), QByteArray("POST"), who))
                       .value(QStringLiteral("accessToken"))
                       .toString();
    const ComicsListData list
        = QCoro::waitFor(dependencies.comicService->listComics(kRounds, std::nullopt, std::nullopt, std::nullopt));

    ComicDetailScreens screens(dependencies);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(390, 844);
    window.show();
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "the page does not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }

    // One round trip: a single delayed request.
    QList<double> single;
    for (int i = 0; i < 5; ++i) {
        QCoro::waitFor(delayNext(nam, service, 1));
        QElapsedTimer timer;
        timer.start();
        (void)QCoro::waitFor(dependencies.comicService->getComic(list.comics.at(0).id));
        single.append(double(timer.nsecsElapsed()) / 1e6);
    }

    QList<double> opens;
    // Round 0 warms up (first use of the QML types, connections, caches) and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        const QString comicId = list.comics.at(round % list.comics.size()).id;
        QCoro::waitFor(delayNext(nam, service, 5));

        QElapsedTimer timer;
        timer.start();
        // As the screen factory opens a page: the view model first (its load starts), then the page.
        auto* viewModel = screens.createViewModel(comicId, nullptr);
        QObject* object = component.createWithInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel) } });
        auto* page = qobject_cast<QQuickItem*>(object);
        if (!page) {
            std::fprintf(stderr, "the page did not load: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        viewModel->setParent(page);
        const double created = double(timer.nsecsElapsed()) / 1e6;
        double loaded = 0;
        QObject::connect(viewModel, &ComicDetailViewModel::isLoadingChanged, [&] {
            if (!viewModel->isLoading())
                loaded = double(timer.nsecsElapsed()) / 1e6;
        });
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        auto* content = page->findChild<QQuickItem*>(QStringLiteral("comicDetailContent"));

        // Shown = the first frame drawn after the content became visible.
        bool drawn = false;
        const auto connection = QObject::connect(&window, &QQuickWindow::afterRendering, [&] {
            if (content->isVisible())
                drawn = true;
        });
        while (!drawn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            window.update();
            if (timer.elapsed() > 10000) {
                std::fprintf(stderr, "the content never showed\n");
                return 1;
            }
        }
        if (round > 0)
            opens.append(double(timer.nsecsElapsed()) / 1e6);
        if (qEnvironmentVariableIsSet("MORVI_BENCH_DETAIL"))
            std::printf("  built %.1f, data %.1f, drawn %.1f ms\n", created, loaded, double(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(connection);
        if (!viewModel->hasComic()) {
            std::fprintf(stderr, "no comic loaded\n");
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
    std::printf("comic page open -> content shown, %d ms added per request: median %.1f ms (min %.1f, max %.1f) over %d "
                "opens; one round trip %.1f ms; over one round trip %.1f ms (goal <= 60)\n",
        kDelayMs, open, *std::min_element(opens.begin(), opens.end()), *std::max_element(opens.begin(), opens.end()),
        kRounds, rtt, open - rtt);
    return open - rtt <= 60 ? 0 : 2;
}
