#pragma once

// What every screen can reach without being handed it: the two environment values (the
// engagement tracker and the reading-history service, present only inside the main interface and
// absent everywhere else), the session and the client, and the account flow's hold on the gate.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("Morvi_Comic/App/DependencyContainer.h")

namespace morvi {

class APIClientHandle;
class AuthManager;
class DependencyContainer;
class EngagementTrackerProtocol;
class ReadingHistoryServiceProtocol;

class AppContext final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the app")
    Q_PROPERTY(bool accountFlowHeld READ accountFlowHeld WRITE setAccountFlowHeld NOTIFY accountFlowHeldChanged)
    Q_PROPERTY(bool hasEngagementTracker READ hasEngagementTracker NOTIFY environmentChanged)
    Q_PROPERTY(bool hasReadingHistoryService READ hasReadingHistoryService NOTIFY environmentChanged)
    Q_PROPERTY(QObject* authManager READ authManagerObject CONSTANT)
    Q_PROPERTY(morvi::APIClientHandle* apiClient READ apiClient CONSTANT)
    Q_PROPERTY(morvi::DependencyContainer* container READ container CONSTANT)

public:
    explicit AppContext(DependencyContainer& container, QObject* parent = nullptr);
    ~AppContext() override;

    /// While true the root gate keeps the account flow on screen even once signed in (recovery
    /// codes stay up until the reader continues). The account flow sets it.
    bool accountFlowHeld() const { return m_accountFlowHeld; }
    void setAccountFlowHeld(bool held);

    /// Absent outside the main interface; every reader of these copes with that.
    EngagementTrackerProtocol* engagementTracker() const { return m_engagementTracker; }
    std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService() const { return m_readingHistoryService; }
    bool hasEngagementTracker() const { return m_engagementTracker != nullptr; }
    bool hasReadingHistoryService() const { return m_readingHistoryService != nullptr; }

    /// Set by the root gate while the main interface is shown; cleared when it goes.
    void setEnvironment(EngagementTrackerProtocol* tracker, std::shared_ptr<ReadingHistoryServiceProtocol> history);
    void clearEnvironment() { setEnvironment(nullptr, nullptr); }

    DependencyContainer* container() const { return m_container; }
    AuthManager& authManager() const;
    QObject* authManagerObject() const;
    APIClientHandle* apiClient() const;

Q_SIGNALS:
    void accountFlowHeldChanged();
    void environmentChanged();

private:
    DependencyContainer* m_container;
    bool m_accountFlowHeld = false;
    EngagementTrackerProtocol* m_engagementTracker = nullptr;
    std::shared_ptr<ReadingHistoryServiceProtocol> m_readingHistoryService;
};

} // namespace morvi
