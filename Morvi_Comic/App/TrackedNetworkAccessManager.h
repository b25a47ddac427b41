#pragma once

#include "MorviKit/Networking/SecureNetwork.h"

#include <QNetworkAccessManager>
#include <QSet>

class QNetworkReply;

namespace morvi {

// The process's network manager, secured as every one of the app's (SecureNetwork.h) and knowing
// whether any of its requests is still on its way: the app treats a quiet user in front of a
// screen that is still loading as busy, not as a pause.
class TrackedNetworkAccessManager final : public SecureNetworkAccessManager {
    Q_OBJECT
public:
    using SecureNetworkAccessManager::SecureNetworkAccessManager;

    int requestsInFlight() const { return int(m_open.size()); }
    /// Replies of this manager that a coroutine still waits on (ReplyDone): their continuations
    /// have yet to run.
    int repliesAwaited() const;

    /// For the app's end: every request still on its way is cancelled (it finishes with
    /// OperationCanceledError), and every request made from now on is cancelled as it is made,
    /// so nothing reaches the network any more.
    void shutDown();

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    QSet<QNetworkReply*> m_open;
    // Every reply made and not yet destroyed, finished or not.
    QSet<QNetworkReply*> m_alive;
    bool m_shutDown = false;
    // What the replies report to. The base class deletes every reply still alive (ended or not)
    // after this part of the object is gone; going first, this cuts their ties to the set.
    QObject m_noting;
};

} // namespace morvi
