/*
 * Stores the account flow's hold and the two environment values, and signals only when a setter
 * really changes something; the tracker is a plain pointer that is not owned, the history service
 * is shared.
 */
#include "Morvi_Comic/App/AppContext.h"

namespace morvi {

AppContext::AppContext(QObject* parent)
    : QObject(parent)
{
}

AppContext::~AppContext() = default;

void AppContext::setAccountFlowHeld(bool held)
{
    if (held == m_accountFlowHeld)
        return;
    m_accountFlowHeld = held;
    Q_EMIT accountFlowHeldChanged();
}

void AppContext::setEnvironment(EngagementTrackerProtocol* tracker, std::shared_ptr<ReadingHistoryServiceProtocol> history)
{
    if (tracker == m_engagementTracker && history == m_readingHistoryService)
        return;
    m_engagementTracker = tracker;
    m_readingHistoryService = std::move(history);
    Q_EMIT environmentChanged();
}

} // namespace morvi
