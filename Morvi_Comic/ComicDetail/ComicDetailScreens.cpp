/*
 * Builds the objects behind a comic page from one stored set of dependencies. Each call returns a
 * new object that is given the caller's owner, so this class keeps no page state and holds nothing
 * it has created.
 */
#include "Morvi_Comic/ComicDetail/ComicDetailScreens.h"

namespace morvi {

ComicDetailScreens::ComicDetailScreens(ComicDetailDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
}

ComicDetailViewModel* ComicDetailScreens::createViewModel(const QString& comicId, QObject* owner) const
{
    auto* viewModel = new ComicDetailViewModel(comicId, m_dependencies, owner);
    // The requests leave while the page is being built.
    viewModel->startLoadBeforeShown();
    return viewModel;
}

LinkedComicResolver* ComicDetailScreens::createResolver(const QString& comicReference, QObject* owner) const
{
    return new LinkedComicResolver(comicReference, m_dependencies.comicService, owner);
}

} // namespace morvi
