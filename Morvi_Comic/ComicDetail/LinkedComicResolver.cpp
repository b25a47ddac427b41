/*
 * Turns a comic reference into a comic id through the comic service, and keeps either the id or
 * the reason for the failure for QML to show. `resolve` drives the state: it clears the earlier
 * failure, takes a new ticket, waits for the answer and announces the outcome. The ticket ties an
 * answer to its own lookup, so a forced retry is not overwritten by the one before it.
 */
#include "Morvi_Comic/ComicDetail/LinkedComicResolver.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/ComicServiceProtocol.h"

#include <QCoreApplication>

namespace morvi {

LinkedComicResolver::LinkedComicResolver(
    QString comicReference, std::shared_ptr<ComicServiceProtocol> comicService, QObject* parent)
    : QObject(parent)
    , m_comicReference(std::move(comicReference))
    , m_comicService(std::move(comicService))
{
    // The failure is kept as its key; a new language changes its text.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        if (m_failedToResolve)
            Q_EMIT failedToResolveChanged();
    });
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
        // An empty result changes no member. m_isResolving stays set too, since it now belongs to
        // the lookup that replaced this one.
        if (!id)
            co_return;
        m_isResolving = false;
        m_resolvedComicId = std::move(*id);
        Q_EMIT resolvedComicIdChanged();
    } catch (const APIError& error) {
        m_isResolving = false;
        // The reason is stored before setFailed, whose signal also announces failureText and
        // canRetry; set later, QML would read the old values.
        m_notFound = error.kind() == APIError::Kind::NotFound;
        m_failure = loadErrorText(error.kind(), ErrorText(QT_TRANSLATE_NOOP("Morvi", "Comic not found.")));
        setFailed(true);
    } catch (...) {
        m_isResolving = false;
        m_notFound = false;
        m_failure = loadErrorText(std::current_exception());
        setFailed(true);
    }
}

void LinkedComicResolver::setFailed(bool failed)
{
    // A second failure may have another reason: announced each time.
    m_failedToResolve = failed;
    Q_EMIT failedToResolveChanged();
}

} // namespace morvi
