// Opening the home feed against the stand-in service with 100 ms added to every reply of the open
// (the API's, the ad service's and the covers'): the time from the tap that opens it to the first
// painted frame with every rail showing its content, the screen's QML loaded from its file on the
// way (the shell around it already loaded), against a control in the same run (one such request
// alone: one round trip, before each open). The five fetches run together, so the feed should show
// within one round trip and 60 ms, and a process's first open (its QML compiled) within one round
// trip and 150 ms; covers follow without holding it up. Exit status 2 when a goal is missed.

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
#include <memory>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_HomePlugin)

using namespace morvi;

namespace {

constexpr int kDelayMs = 100;
constexpr int kRounds = 15;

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
        // The empty and the error state exist only while shown.
        const auto showing = [r](const char* name) {
            QQuickItem* item = child(r, name);
            return item && item->isVisible();
        };
        if (!showing("railList") && !showing("railEmpty") && !showing("railError"))
            return false;
    }
    return !child(page, "continueReadingPlaceholders")->isVisible();
}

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
    std::printf("bench_home: load average before %s\n", bench::loadAverage().constData());

    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    auto comicService = std::make_shared<ComicService>(service.client);
    auto historyService = std::make_shared<ReadingHistoryService>(service.client);
    HomeViewModel::Services services;
    services.comicService = comicService;
    services.recommendationService = std::make_shared<RecommendationService>(service.client);
    services.engagementService = std::make_shared<EngagementService>(service.client);
    services.readingHistoryService = historyService;
    services.adService = std::make_shared<AdService>(service.adHost, &service.network);
    services.progressStore = &store;

    // Something to continue: three comics read.
    const ComicsListData list = QCoro::waitFor(comicService->listComics(3, std::nullopt, std::nullopt, std::nullopt));
    EpisodeService episodes(service.client);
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

    // The shell is on screen before the feed can be tapped: its window, tab bar and page stack
    // have loaded Qt Quick Controls, the style and the app's shared components. Home is the first
    // QML this process loads, so without this its first open would also be charged for the
    // shell's own start.
    {
        QQmlComponent shell(&engine);
        shell.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Templates as T\nimport MorviUI\n"
                      "StackView { T.AbstractButton {} }",
            QUrl(QStringLiteral("qrc:/bench/Shell.qml")));
        std::unique_ptr<QObject> made(shell.create());
        if (!made) {
            std::fprintf(stderr, "the shell's stand-in did not load: %s\n", qPrintable(shell.errorString()));
            return 1;
        }
    }
    // And, as the shell does once its first frame is out, the kit's faces are open.
    MorviTypography::prepareFaces();
    QElapsedTimer preparing;
    preparing.start();
    while (!MorviTypography::facesPrepared() && preparing.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    HomeViewModel* viewModel = nullptr;
    bench::ScreenOpens opens { "home open -> every rail shown", service, window };
    opens.delayMs = kDelayMs;
    opens.rounds = kRounds;
    opens.roundTrip = [&] { (void)QCoro::waitFor(comicService->listComics(10, std::nullopt, ComicSort::updated, std::nullopt)); };
    opens.open = [&](int) -> QQuickItem* {
        // As the shell opens the feed: its view model, then the screen, whose appearance loads.
        viewModel = new HomeViewModel(services);
        // Loaded from its file at the tap, as the shell loads it: compiled in a process's first open.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Home/HomeView.qml")));
        QObject* object = component.createWithInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel) } });
        auto* page = qobject_cast<QQuickItem*>(object);
        if (!page) {
            std::fprintf(stderr, "the screen did not load: %s\n", qPrintable(component.errorString()));
            delete viewModel;
            return nullptr;
        }
        viewModel->setParent(page);
        return page;
    };
    opens.shown = everyRailShown;
    opens.loaded = [&](QQuickItem*) { return viewModel->latestComics().isLoaded() && !viewModel->continueReading().items.isEmpty(); };
    return opens.run();
}
