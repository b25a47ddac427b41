#include "MorviKit/Services/AdService.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Networking/Transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace morvi {

namespace {

// Waits until the reply finishes or is destroyed with its manager, whichever comes first;
// awaiting `finished` alone would never return in the second case. A finished reply resumes the
// caller through the event loop, outside the reply's signal; a destroyed one at once, as no event
// loop may run again once the manager is gone. What the caller then sees is "no ad"; it must not
// fetch another one from that resumption.
// It holds a plain pointer: GCC 12 destroys a braced temporary inside a co_await expression
// twice.
struct ReplyDone {
    QNetworkReply* reply;

    bool await_ready() const noexcept { return !reply || reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto resumed = std::make_shared<bool>(false);
        const auto resume = [waiting, resumed] {
            if (std::exchange(*resumed, true))
                return;
            QTimer::singleShot(0, [waiting] { waiting.resume(); });
        };
        QObject::connect(reply, &QNetworkReply::finished, resume);
        QObject::connect(reply, &QObject::destroyed, [waiting, resumed] {
            if (!std::exchange(*resumed, true))
                waiting.resume();
        });
    }

    void await_resume() const noexcept { }
};

QString zonesAddress(const QUrl& host)
{
    if (!host.isValid() || host.host().isEmpty() || !host.userInfo().isEmpty() || host.hasQuery()
        || host.hasFragment())
        return {};
    const QString scheme = host.scheme().toLower();
    const bool allowed = scheme == QLatin1String("https")
        || (scheme == QLatin1String("http") && isLoopbackHost(host.host()));
    if (!allowed)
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
    if (!reply)
        co_return std::nullopt; // destroyed with the network manager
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
