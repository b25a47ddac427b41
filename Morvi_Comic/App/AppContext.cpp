#include "Morvi_Comic/App/AppContext.h"

#include "MorviKit/Session/AuthManager.h"
#include "Morvi_Comic/App/DependencyContainer.h"

namespace morvi {

AppContext::AppContext(DependencyContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(&container)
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

AuthManager& AppContext::authManager() const
{
    return m_container->authManager();
}

QObject* AppContext::authManagerObject() const
{
    return &m_container->authManager();
}

APIClientHandle* AppContext::apiClient() const
{
    return m_container->apiClientHandle();
}

} // namespace morvi
