#include "Morvi_Comic/App/TrackedNetworkAccessManager.h"

#include <QNetworkReply>

namespace morvi {

// The base class deletes the replies still open after this part of the object is gone: they must
// not report to it then.
TrackedNetworkAccessManager::~TrackedNetworkAccessManager()
{
    for (QNetworkReply* reply : std::as_const(m_open))
        disconnect(reply, nullptr, this, nullptr);
}

QNetworkReply* TrackedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
    QIODevice* outgoingData)
{
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (!reply || reply->isFinished())
        return reply;
    m_open.insert(reply);
    // A reply deleted before it finished (its owner gone) is no longer on its way either.
    const auto done = [this, reply] { m_open.remove(reply); };
    connect(reply, &QNetworkReply::finished, this, done);
    connect(reply, &QObject::destroyed, this, done);
    return reply;
}

} // namespace morvi
