#include "MorviKit/Services/AdService.h"

#include "MorviKit/Networking/FetchRule.h"
#include "MorviKit/Networking/ReplyDone.h"
#include "MorviKit/Networking/Transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace morvi {

namespace {

QString zonesAddress(const QUrl& host)
{
    if (!isFetchableUrl(host) || host.hasQuery() || host.hasFragment())
        return {};
    // StripTrailingSlash keeps a lone "/" path, so trailing slashes go by hand.
    QString base = host.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/get-ad-zones");
}

} // namespace

AdService::AdService(QUrl adHost, QNetworkAccessManager* session)
    : m_zonesAddress(zonesAddress(adHost))
    , m_session(session)
{
}

QUrl AdService::zoneUrl(const QString& zone) const
{
    if (m_zonesAddress.isEmpty())
        return {};
    QUrl url(m_zonesAddress, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    // Everything but the unreserved characters is escaped, so "+" or "&" in a zone id stay
    // part of the value.
    url.setQuery(QStringLiteral("z=") + QString::fromLatin1(QUrl::toPercentEncoding(zone)), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

std::optional<Ad> AdService::adFromReply(int status, const QByteArray& body)
{
    if (!isAcceptedStatus(status))
        return std::nullopt;
    try {
        const AdZonesResponse response = json::decodeDocument<AdZonesResponse>(body);
        if (response.data.zones.isEmpty())
            return std::nullopt;
        // The first zone is the answer, whatever its id says.
        return response.data.zones.first().ad;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<Ad>> AdService::fetchAd(QString zone)
{
    const QUrl url = zoneUrl(zone);
    QNetworkAccessManager* session = m_session.data();
    if (!url.isValid() || !session)
        co_return std::nullopt;

    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_transferTimeout.count()));
    // Nothing of the user's travels to the ad host: no stored cookies or credentials go out, and
    // none it sets are kept.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QPointer<QNetworkReply> reply = session->get(request);
    const std::shared_ptr<ReplyBody> body = ReplyBody::attach(reply.data(), kMaxReplyBytes);
    // From here on nothing touches `this`: the service may be gone when the reply arrives.
    co_await ReplyDone { reply.data() };
    // Destroyed with the network manager: "no ad", and the caller must not fetch another one
    // from here.
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();

    // Past the limit, cut short or otherwise broken: a zone list that did not arrive whole is
    // no zone list.
    if (body->exceeded() || isTransportFailure(reply->error()) || body->cutShort(*reply))
        co_return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !isAcceptedStatus(status.toInt()))
        co_return std::nullopt; // no HTTP reply or a status we do not read
    co_return adFromReply(status.toInt(), body->take());
}

} // namespace morvi
