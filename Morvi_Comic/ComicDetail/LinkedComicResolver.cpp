#include "Morvi_Comic/ComicDetail/LinkedComicResolver.h"

#include "MorviKit/Services/ComicServiceProtocol.h"

namespace morvi {

LinkedComicResolver::LinkedComicResolver(
    QString comicReference, std::shared_ptr<ComicServiceProtocol> comicService, QObject* parent)
    : QObject(parent)
    , m_comicReference(std::move(comicReference))
    , m_comicService(std::move(comicService))
{
}

LinkedComicResolver::~LinkedComicResolver() = default;

QCoro::Task<void> LinkedComicResolver::resolve(bool force)
{
    if (!force && (m_resolvedComicId || m_isResolving))
        co_return;
    setFailed(false);
    // A retry replaces a lookup still running.
    auto ticket = m_generation.next();
    m_isResolving = true;
    auto task = m_comicService->resolveComicId(m_comicReference);
    try {
        auto id = co_await morvi::guarded(ticket, std::move(task));
        if (!id)
            co_return;
        m_isResolving = false;
        m_resolvedComicId = std::move(*id);
        Q_EMIT resolvedComicIdChanged();
    } catch (...) {
        m_isResolving = false;
        setFailed(true);
    }
}

void LinkedComicResolver::setFailed(bool failed)
{
    if (m_failedToResolve == failed)
        return;
    m_failedToResolve = failed;
    Q_EMIT failedToResolveChanged();
}

} // namespace morvi
