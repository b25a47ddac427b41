// Opening a comic page against the stand-in service with 100 ms added to every reply of the open
// (the API's, the ad service's and the pictures'): the time from building the page to its content
// drawn on screen, against one such request alone (one round trip). The five fetches run together, so the page should show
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
#include "bench/support/StandInTiming.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_ComicDetailPlugin)

using namespace morvi;

namespace {

constexpr int kDelayMs = 100;
constexpr int kRounds = 15;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    bench::StandInTiming service;
    if (!service.start()) {
        std::fprintf(stderr, "could not start morvi-service\n");
        return 1;
    }
    std::printf("bench_comic_detail: load average before %s\n", bench::loadAverage().constData());

    InMemoryUserDefaults defaults;
    ComicDetailDependencies dependencies;
    dependencies.comicService = std::make_shared<ComicService>(service.client);
    dependencies.episodeService = std::make_shared<EpisodeService>(service.client);
    dependencies.recommendationService = std::make_shared<RecommendationService>(service.client);
    dependencies.bookmarkService = std::make_shared<BookmarkService>(service.client);
    dependencies.commentService = std::make_shared<CommentService>(service.client);
    dependencies.adService = std::make_shared<AdService>(service.adHost, &service.network);
    dependencies.userDefaults = &defaults;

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
    std::vector<double> single;
    for (int i = 0; i < 7; ++i) {
        service.delayEveryReply(kDelayMs);
        QElapsedTimer timer;
        timer.start();
        (void)QCoro::waitFor(dependencies.comicService->getComic(list.comics.at(0).id));
        single.push_back(double(timer.nsecsElapsed()) / 1e6);
        service.clearDelays();
    }

    std::vector<double> opens;
    std::vector<double> requests;
    // Round 0 warms up (first use of the QML types, connections, caches) and is not counted.
    for (int round = 0; round <= kRounds; ++round) {
        const QString comicId = list.comics.at(round % list.comics.size()).id;
        // Every reply of the open waits, however many the page sends (covers included).
        service.delayEveryReply(kDelayMs);
        const qint64 servedBefore = service.requestsServed();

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
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (qEnvironmentVariableIsSet("MORVI_BENCH_DETAIL"))
            std::printf("  built %.1f, data %.1f, drawn %.1f ms\n", created, loaded, elapsed);
        QObject::disconnect(connection);
        if (!viewModel->hasComic()) {
            std::fprintf(stderr, "no comic loaded\n");
            return 1;
        }
        // Let the covers that started loading finish or be dropped before the next round.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (round > 0) {
            opens.push_back(elapsed);
            requests.push_back(double(service.requestsServed() - servedBefore));
        }
        delete page;
        service.clearDelays();
    }

    const bench::Spread rtt = bench::spreadOf(single);
    const bench::Spread open = bench::spreadOf(opens);
    const bench::Spread sent = bench::spreadOf(requests);
    std::printf("comic page open -> content shown, %d ms added to every reply: median %.1f ms (%.1f - %.1f) over %d opens of "
                "%.0f (%.0f - %.0f) requests each; one round trip %.1f ms (%.1f - %.1f) over %zu; over one round trip %.1f ms "
                "(goal <= 60)\n",
        kDelayMs, open.median, open.low, open.high, kRounds, sent.median, sent.low, sent.high, rtt.median, rtt.low, rtt.high,
        single.size(), open.median - rtt.median);
    std::printf("bench_comic_detail: load average after %s\n", bench::loadAverage().constData());
    return open.median - rtt.median <= 60 ? 0 : 2;
}
