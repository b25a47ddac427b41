#include "Morvi_Comic/App/TrackedNetworkAccessManager.h"

#include <QNetworkReply>

namespace morvi {

QNetworkReply* TrackedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
    QIODevice* outgoingData)
{
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (!reply || reply->isFinished())
        return reply;
    m_open.insert(reply);
    // A reply deleted before it finished (its owner gone) is no longer on its way either.
    const auto done = [this, reply] { m_open.remove(reply); };
    connect(reply, &QNetworkReply::finished, &m_noting, done);
    connect(reply, &QObject::destroyed, &m_noting, done);
    return reply;
}

} // namespace morvi
