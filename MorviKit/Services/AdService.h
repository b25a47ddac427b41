#pragma once

// Ads come from their own host, not from the API: the request carries no API key, token,
// signature or cookie, and whatever goes wrong only means that no ad is shown.

#include "MorviKit/Services/AdServiceProtocol.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

namespace morvi {

class AdService final : public AdServiceProtocol {
public:
    /// A zone list is a few hundred bytes; a reply past this is abandoned, not read on.
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

    /// `adHost` is the advertising host's base address: https, or http on a loopback host only.
    /// `session` is the process-wide network manager; if it goes away, calls give no ad.
    AdService(QUrl adHost, QNetworkAccessManager* session);

    /// 60 s unless a test wants it shorter.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }

    QCoro::Task<std::optional<Ad>> fetchAd(QString zone) override;

    /// The zones address with the one query item "z"; empty when the host cannot be used.
    QUrl zoneUrl(const QString& zone) const;

    /// What one reply yields: the first zone's ad of a 2xx body that decodes, else nothing.
    static std::optional<Ad> adFromReply(int status, const QByteArray& body);

    static bool isAcceptedStatus(int status) { return status >= 200 && status <= 299; }

private:
    QString m_zonesAddress; // empty when the host is not usable
    QPointer<QNetworkAccessManager> m_session;
    std::chrono::milliseconds m_transferTimeout { 60000 };
};

} // namespace morvi
