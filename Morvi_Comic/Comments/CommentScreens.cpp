/*
 * Builds the comments screen's view model from the screen factory's services, passing it the
 * comment service, the current user's id and the outbox.
 */
#include "Morvi_Comic/Comments/CommentScreens.h"

#include "Morvi_Comic/Comments/CommentListViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"

namespace morvi {

CommentScreens::CommentScreens(ScreenFactory* factory, QObject* parent)
    : QObject(parent)
    , m_factory(factory)
{
}

CommentScreens* CommentScreens::create(QQmlEngine* engine, QJSEngine* scriptEngine)
{
    return new CommentScreens(ScreenFactory::create(engine, scriptEngine));
}

CommentListViewModel* CommentScreens::createViewModel(const QString& comicId, QObject* owner) const
{
    // m_factory is a QPointer, so it reads as null once the factory is destroyed and the caller
    // then gets null.
    if (!m_factory || !m_factory->services().commentService || comicId.isEmpty())
        return nullptr;
    auto* comments = new CommentListViewModel(comicId, m_factory->services().commentService,
        m_factory->services().currentUserId, owner);
    comments->setOutbox(m_factory->services().outbox);
    return comments;
}

} // namespace morvi
