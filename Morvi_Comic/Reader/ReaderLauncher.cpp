/*
 * Builds reader view models from the app's services and hands them to QML by one of two routes.
 * Both go through makeViewModel, which returns a model still owned by C++. ReaderSessions::make
 * then passes it to the JavaScript engine, while ReaderLauncher::open ties it to a cover parented
 * to the window. On that second route the cover's closed() signal ends both: the model hears it
 * first, then the cover is deleted and takes the model with it.
 */
#include "Morvi_Comic/Reader/ReaderLauncher.h"

#include "MorviUI/ImageLoader.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace morvi {

ReaderLauncher::ReaderLauncher(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

ReaderLauncher::Services ReaderLauncher::servicesOf(const ScreenServices& services)
{
    // The environment is not taken from the screen services, so it keeps its default,
    // Environment::system().
    Services result;
    result.episodeService = services.episodeService;
    result.adService = services.adService;
    result.engagementTracker = services.engagementTracker;
    result.readingProgressStore = services.progressStore;
    result.readingHistoryService = services.readingHistoryService;
    result.progressUploader = services.progressUploader;
    result.userDefaults = services.userDefaults;
    result.scenePhase = services.scenePhase;
    return result;
}

ReaderViewModel* ReaderSessions::make(ScreenFactory* factory, const QString& episodeId, int totalPages,
    const QString& comicId, int episodeOrder, const QString& episodeTitle)
{
    if (!factory)
        return nullptr;
    const ReaderLauncher launcher(ReaderLauncher::servicesOf(factory->services()));
    // An order of 0 still makes a label. At the default of -1 the label stays empty and a title
    // passed along is dropped.
    std::optional<ReaderViewModel::Dependencies::EpisodeLabel> label;
    if (episodeOrder >= 0)
        label = ReaderViewModel::Dependencies::EpisodeLabel { episodeOrder, episodeTitle };
    ReaderViewModel* viewModel = launcher.makeViewModel(episodeId, totalPages, comicId, std::move(label)).release();
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
    return viewModel;
}

std::unique_ptr<ReaderViewModel> ReaderLauncher::makeViewModel(const QString& episodeId, qint64 totalPages,
    const QString& comicId, std::optional<ReaderViewModel::Dependencies::EpisodeLabel> episodeLabel) const
{
    ReaderViewModel::Dependencies dependencies;
    dependencies.episodeId = episodeId;
    dependencies.totalPages = totalPages;
    dependencies.comicId = comicId;
    dependencies.episodeLabel = std::move(episodeLabel);
    dependencies.episodeService = m_services.episodeService;
    dependencies.adService = m_services.adService;
    dependencies.engagementTracker = m_services.engagementTracker;
    dependencies.readingProgressStore = m_services.readingProgressStore;
    dependencies.readingHistoryService = m_services.readingHistoryService;
    dependencies.progressUploader = m_services.progressUploader;
    dependencies.userDefaults = m_services.userDefaults;
    // Captures nothing, so the view model may call it after the launcher is gone; in make() the
    // launcher is a local.
    dependencies.fetchPictureAhead = [](const QString& mediaUrl) { ImageLoader::shared()->fetchAhead(ImageLoader::parseSource(mediaUrl)); };
    dependencies.scenePhase = m_services.scenePhase;
    dependencies.environment = m_services.environment;
    return std::make_unique<ReaderViewModel>(std::move(dependencies));
}

QObject* ReaderLauncher::open(QQuickItem* anchor, const QString& episodeId, int totalPages, const QString& comicId)
{
    QQmlEngine* engine = anchor ? qmlEngine(anchor) : nullptr;
    QQuickWindow* window = anchor ? anchor->window() : nullptr;
    if (!engine || !window)
        return nullptr;

    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Reader/ReaderCover.qml")));
    // Held by the unique_ptr until the cover exists, so the early return below frees the model.
    std::unique_ptr<ReaderViewModel> viewModel = makeViewModel(episodeId, totalPages, comicId);
    QObject* cover = component.createWithInitialProperties(
        { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) },
          { QStringLiteral("parent"), QVariant::fromValue(window->contentItem()) } },
        qmlContext(anchor));
    if (!cover)
        return nullptr;
    // Owned here, not by the JavaScript collector: the cover lives until it has closed.
    cover->setParent(window);
    QQmlEngine::setObjectOwnership(cover, QQmlEngine::CppOwnership);
    ReaderViewModel* model = viewModel.release();
    model->setParent(cover);
    // Connected by name because the cover's type is known only at run time. deleteLater waits for
    // the event loop, so the model handles the closing while both objects still live.
    connect(cover, SIGNAL(closed()), model, SLOT(handleDisappear()));
    connect(cover, SIGNAL(closed()), cover, SLOT(deleteLater()));
    // Comes last, so that ownership and both connections are in place before the cover can close.
    QMetaObject::invokeMethod(cover, "open");
    return cover;
}

} // namespace morvi
