// Opening a comic page against the stand-in service with 100 ms added to every reply of the open
// (the API's, the ad service's and the pictures'): the time from the tap that opens it to the first
// painted frame with its content, the page's QML loaded from its file on the way, against a
// control in the same run (one such request alone: one round trip, before each open). The five
// fetches run together, so the page should show within one round trip and 60 ms (a process's
// first open within 150 ms); covers and thumbnails follow without holding it up. Exit status 2
// when a goal is missed.

#include "Morvi_Comic/ComicDetail/ComicDetailScreens.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "MorviUI/MorviTypography.h"
#include "bench/support/ScreenOpenTiming.h"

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
    // A page opens from a shell that is on screen, which once its first frame was out opened the
    // kit's faces.
    MorviTypography::prepareFaces();
    QElapsedTimer preparing;
    preparing.start();
    while (!MorviTypography::facesPrepared() && preparing.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    ComicDetailViewModel* viewModel = nullptr;
    double created = 0;
    double loaded = 0;
    QElapsedTimer sinceOpen;
    bench::ScreenOpens opens { "comic page open -> content shown", service, window };
    opens.delayMs = kDelayMs;
    opens.rounds = kRounds;
    opens.roundTrip = [&] { (void)QCoro::waitFor(dependencies.comicService->getComic(list.comics.at(0).id)); };
    opens.open = [&](int round) -> QQuickItem* {
        const QString comicId = list.comics.at(round % list.comics.size()).id;
        sinceOpen.start();
        // As the screen factory opens a page: the view model first (its load starts), then the page.
        viewModel = screens.createViewModel(comicId, nullptr);
        // Loaded from its file at the tap, as the shell loads it: compiled in a process's first open.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml")));
        QObject* object = component.createWithInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel) } });
        auto* page = qobject_cast<QQuickItem*>(object);
        if (!page) {
            std::fprintf(stderr, "the page did not load: %s\n", qPrintable(component.errorString()));
            delete viewModel;
            return nullptr;
        }
        viewModel->setParent(page);
        created = double(sinceOpen.nsecsElapsed()) / 1e6;
        loaded = 0;
        QObject::connect(viewModel, &ComicDetailViewModel::isLoadingChanged, page, [&, vm = viewModel] {
            if (!vm->isLoading())
                loaded = double(sinceOpen.nsecsElapsed()) / 1e6;
        });
        return page;
    };
    opens.shown = [](QQuickItem* page) {
        auto* content = page->findChild<QQuickItem*>(QStringLiteral("comicDetailContent"));
        return content && content->isVisible();
    };
    opens.loaded = [&](QQuickItem*) { return viewModel->hasComic(); };
    if (qEnvironmentVariableIsSet("MORVI_BENCH_DETAIL")) {
        opens.drawn = [&](QQuickItem*, double ms) { std::printf("  built %.1f, data %.1f, drawn %.1f ms\n", created, loaded, ms); };
    }
    return opens.run();
}
