#pragma once

// What every screen can reach without being handed it: the two environment values (the
// engagement tracker and the reading-history service, present only inside the main interface and
// absent everywhere else), and the account flow's hold on the gate.

#include "Morvi_Comic/Account/AccountFlowGate.h"

#include <QObject>

#include <memory>

namespace morvi {

class EngagementTrackerProtocol;
class ReadingHistoryServiceProtocol;

class AppContext final : public QObject, public AccountFlowGate {
    Q_OBJECT
    Q_PROPERTY(bool accountFlowHeld READ accountFlowHeld NOTIFY accountFlowHeldChanged)
    Q_PROPERTY(bool hasEngagementTracker READ hasEngagementTracker NOTIFY environmentChanged)
    Q_PROPERTY(bool hasReadingHistoryService READ hasReadingHistoryService NOTIFY environmentChanged)

public:
    explicit AppContext(QObject* parent = nullptr);
    ~AppContext() override;

    /// While true the root gate keeps the account flow on screen even once signed in (recovery
    /// codes stay up until the reader continues). The account flow sets it through its gate.
    bool accountFlowHeld() const { return m_accountFlowHeld; }
    void setAccountFlowHeld(bool held) override;

    /// Absent outside the main interface; every reader of these copes with that.
    EngagementTrackerProtocol* engagementTracker() const { return m_engagementTracker; }
    std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService() const { return m_readingHistoryService; }
    bool hasEngagementTracker() const { return m_engagementTracker != nullptr; }
    bool hasReadingHistoryService() const { return m_readingHistoryService != nullptr; }

    /// Set by the root gate while the main interface is shown; cleared when it goes.
    void setEnvironment(EngagementTrackerProtocol* tracker, std::shared_ptr<ReadingHistoryServiceProtocol> history);
    void clearEnvironment() { setEnvironment(nullptr, nullptr); }

Q_SIGNALS:
    void accountFlowHeldChanged();
    void environmentChanged();

private:
    bool m_accountFlowHeld = false;
    EngagementTrackerProtocol* m_engagementTracker = nullptr;
    std::shared_ptr<ReadingHistoryServiceProtocol> m_readingHistoryService;
};

} // namespace morvi
