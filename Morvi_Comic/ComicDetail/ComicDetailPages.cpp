/*
 * Turns the services held by the screen factory into the objects behind a comic page: a view model
 * that is already loading, or a resolver for a comic link. Services are read from the factory at
 * each call, and a missing factory or required service gives null rather than a half-equipped
 * object.
 */
#include "Morvi_Comic/ComicDetail/ComicDetailPages.h"

#include "Morvi_Comic/Common/DateFormats.h"
#include "Morvi_Comic/Common/ScreenFactory.h"

namespace morvi {

ComicDetailPages::ComicDetailPages(ScreenFactory* factory, QObject* parent)
    : QObject(parent)
    , m_factory(factory)
{
}

ComicDetailPages* ComicDetailPages::create(QQmlEngine* engine, QJSEngine* scriptEngine)
{
    // No parent is passed: the QML engine takes ownership of a singleton its create function
    // returns.
    return new ComicDetailPages(ScreenFactory::create(engine, scriptEngine));
}

std::optional<ComicDetailDependencies> ComicDetailPages::dependenciesOf(const ScreenServices& services)
{
    // Only these four are required; the other services are copied below even when unset.
    if (!services.comicService || !services.episodeService || !services.adService || !services.userDefaults)
        return std::nullopt;
    ComicDetailDependencies dependencies;
    dependencies.comicService = services.comicService;
    dependencies.episodeService = services.episodeService;
    dependencies.recommendationService = services.recommendationService;
    dependencies.bookmarkService = services.bookmarkService;
    dependencies.commentService = services.commentService;
    dependencies.adService = services.adService;
    dependencies.userDefaults = services.userDefaults;
    // The user id is asked for once, here, so a page built earlier keeps the account it started
    // with; without a callback it is empty.
    dependencies.progressAccount = services.currentUserId ? services.currentUserId() : QString();
    dependencies.shareUrlBuilder = services.comicShareUrl;
    dependencies.outbox = services.outbox;
    dependencies.compactNumber = [](qint64 value) { return compactNumberText(value); };
    return dependencies;
}

ComicDetailViewModel* ComicDetailPages::createViewModel(const QString& comicId, QObject* owner) const
{
    if (!m_factory)
        return nullptr;
    const auto dependencies = dependenciesOf(m_factory->services());
    if (!dependencies)
        return nullptr;
    auto* viewModel = new ComicDetailViewModel(comicId, *dependencies, owner);
    // The requests leave while the page is being built.
    viewModel->startLoadBeforeShown();
    return viewModel;
}

LinkedComicResolver* ComicDetailPages::createResolver(const QString& comicReference, QObject* owner) const
{
    // Needs only the comic service, so a link can resolve where createViewModel would return null,
    // for instance without an ad service.
    if (!m_factory || !m_factory->services().comicService)
        return nullptr;
    return new LinkedComicResolver(comicReference, m_factory->services().comicService, owner);
}

} // namespace morvi
