#include "Morvi_Comic/App/TrackedNetworkAccessManager.h"

#include "MorviKit/Networking/ReplyDone.h"

#include <QNetworkReply>

namespace morvi {

QNetworkReply* TrackedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
    QIODevice* outgoingData)
{
    QNetworkReply* reply = SecureNetworkAccessManager::createRequest(op, request, outgoingData);
    if (!reply)
        return reply;
    m_alive.insert(reply);
    connect(reply, &QObject::destroyed, &m_noting, [this, reply] { m_alive.remove(reply); });
    if (reply->isFinished())
        return reply;
    if (m_shutDown) {
        // Finished before anyone waits for it: the caller reads a cancelled request at once.
        reply->abort();
        return reply;
    }
    m_open.insert(reply);
    // A reply deleted before it finished (its owner gone) is no longer on its way either.
    const auto done = [this, reply] { m_open.remove(reply); };
    connect(reply, &QNetworkReply::finished, &m_noting, done);
    connect(reply, &QObject::destroyed, &m_noting, done);
    return reply;
}

int TrackedNetworkAccessManager::repliesAwaited() const
{
    int awaited = 0;
    for (const QNetworkReply* reply : m_alive) {
        if (reply->property(ReplyDone::awaitedProperty).toBool())
            ++awaited;
    }
    return awaited;
}

void TrackedNetworkAccessManager::shutDown()
{
    m_shutDown = true;
    // A copy: each abort finishes its reply, which takes it out of the set.
    const QSet<QNetworkReply*> open = m_open;
    for (QNetworkReply* reply : open) {
        if (m_open.contains(reply))
            reply->abort();
    }
}

} // namespace morvi
