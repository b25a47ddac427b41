#include "AvatarProbe.h"

#include "MorviKit/Core/Sleeps.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Networking/FetchRule.h"
#include "MorviKit/Networking/ReplyDone.h"
#include "MorviKit/Networking/SecureNetwork.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Stores/Outbox.h"
#include "Morvi_Comic/Common/KeptWrites.h"
#include "ProfileOutbox.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace morvi {

AvatarProbe::AvatarProbe(AuthManager& authManager, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_network(network)
    , m_sleep(ownedSleeps())
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_sessionUserId(authManager.currentUserId())
{
    m_check = [this](QUrl url) { return checkOverNetwork(std::move(url)); };
    connect(&authManager, &AuthManager::stateChanged, this, &AvatarProbe::sessionChanged);
    connect(&authManager, &AuthManager::currentUserChanged, this, &AvatarProbe::sessionChanged);
}

AvatarProbe::~AvatarProbe() = default;

QList<std::chrono::milliseconds> AvatarProbe::waits()
{
    using std::chrono::milliseconds;
    return { milliseconds(0), milliseconds(500), milliseconds(1000), milliseconds(2000), milliseconds(4000),
        milliseconds(8000) };
}

QString AvatarProbe::probeUrl(const QString& url, qint64 nowMs)
{
    QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return url;
    QUrlQuery query(parsed);
    query.removeAllQueryItems(QStringLiteral("cb"));
    query.addQueryItem(QStringLiteral("cb"), QString::number(nowMs));
    parsed.setQuery(query);
    if (!parsed.isValid())
        return url;
    return parsed.toString(QUrl::FullyEncoded);
}

bool AvatarProbe::isAcceptedAvatarUrl(const QUrl& url)
{
    return isFetchableUrl(url);
}

bool AvatarProbe::confirms(int status, const QString& mimeType)
{
    return status >= 200 && status <= 299 && mimeType.toLower().startsWith(QLatin1String("image/"));
}

void AvatarProbe::sessionChanged()
{
    const QString userId = m_authManager.isAuthenticated() ? m_authManager.currentUserId() : QString();
    if (userId == m_sessionUserId)
        return;
    m_sessionUserId = userId;
    // The picked picture belonged to the session that just ended, as does any upload or probe
    // for it.
    m_generation.invalidate();
    m_uploads.invalidate();
    m_unconfirmed.forget();
    setUploading(false);
    m_authManager.clearAvatarPreviewData();
}

void AvatarProbe::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    const bool was = isUploading();
    m_uploading = uploading;
    if (isUploading() != was)
        Q_EMIT uploadingChanged();
}

QCoro::Task<void> AvatarProbe::uploadWhenPrepared(std::shared_ptr<UserServiceProtocol> service,
    QCoro::Task<AvatarResult> preparing)
{
    auto alive = m_lifetime.current();
    const Ticket wanted = m_uploads.current();
    const bool was = isUploading();
    ++m_preparing;
    if (!was)
        Q_EMIT uploadingChanged();
    auto prepared = co_await guarded(alive, std::move(preparing));
    if (!prepared)
        co_return; // the probe is gone with the app
    // A sign-out or another user meanwhile: the picture is not wanted. Otherwise the upload starts
    // (and says so) before the preparation stops counting, so the spinner never blinks off.
    std::optional<QCoro::Task<void>> uploading;
    const auto* payload = std::get_if<AvatarUploadPayload>(&*prepared);
    if (payload && service && wanted.isCurrent())
        uploading.emplace(upload(std::move(service), payload->data, payload->filename, payload->mimeType, payload->data));
    --m_preparing;
    if (!isUploading())
        Q_EMIT uploadingChanged();
    if (uploading)
        co_await std::move(*uploading);
    else if (!payload && wanted.isCurrent())
        Q_EMIT preparationFailed();
}

QCoro::Task<void> AvatarProbe::upload(std::shared_ptr<UserServiceProtocol> service, QByteArray imageData,
    QString fileName, QString mimeType, QByteArray previewData)
{
    if (!service)
        co_return;
    m_authManager.setAvatarPreviewData(previewData);
    cancel(); // an older probe's address must not replace this picture
    m_unconfirmed.forget(); // nor an older upload's settling
    auto ticket = m_uploads.next();
    setUploading(true);
    const QString before = m_authManager.currentUserAvatarUrl();
    // Kept before it goes, the picture beside it: a quit while it is on its way loses nothing.
    Outbox::Kept kept;
    if (m_outbox) {
        Outbox::Write write { profileoutbox::uploadAvatar, profileoutbox::subject, {}, fileName, {} };
        write.known = QStringList { before };
        write.mediaType = mimeType;
        kept = m_outbox->add(std::move(write), imageData);
    }
    std::exception_ptr failure;
    try {
        auto sending = service->uploadAvatar(imageData, fileName, mimeType);
        auto uploading = keptwrites::leavingOutboxWhenAnswered(service, std::move(sending), m_outbox, kept);
        auto reply = co_await guarded(ticket, std::move(uploading));
        if (!reply)
            co_return; // a newer upload or another session decides
        setUploading(false);
        start(reply->avatarUrl);
        co_return;
    } catch (const APIError&) {
        failure = std::current_exception();
    }
    setUploading(false);
    if (!isUnknownFate(failure)) {
        m_authManager.clearAvatarPreviewData();
        Q_EMIT uploadFailed();
        co_return;
    }
    // Perhaps taken, the answer lost: the picture stays, not confirmed yet, until the service's
    // user shows whether its avatar changed.
    m_checkedService = service;
    m_serviceAvatarUrl.reset();
    auto adding = m_unconfirmed.add({ [this, before] { return m_serviceAvatarUrl && *m_serviceAvatarUrl != before; },
        [this, kept](bool held) {
            if (m_outbox)
                m_outbox->remove(kept);
            if (held)
                start(*m_serviceAvatarUrl);
            else
                m_authManager.clearAvatarPreviewData();
        },
        failure });
    co_await guarded(ticket, std::move(adding));
}

QCoro::Task<bool> AvatarProbe::readServiceAvatar()
{
    auto ticket = m_uploads.current();
    std::shared_ptr<UserServiceProtocol> service = m_checkedService;
    if (!service)
        co_return false;
    try {
        auto fetching = service->getCurrentUser();
        auto user = co_await guarded(ticket, std::move(fetching));
        if (!user)
            co_return false;
        m_serviceAvatarUrl = user->avatarUrl;
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void AvatarProbe::start(const QString& avatarUrl)
{
    [](AvatarProbe* self, QString url) -> QCoro::Task<void> { co_await self->run(std::move(url)); }(this, avatarUrl);
}

QCoro::Task<void> AvatarProbe::run(QString avatarUrl)
{
    auto ticket = m_generation.next();
    const QString userId = m_authManager.currentUserId();
    std::optional<QString> confirmed;
    if (m_authManager.isAuthenticated()) {
        for (const std::chrono::milliseconds wait : waits()) {
            if (wait.count() > 0) {
                auto sleeping = m_sleep(wait);
                auto slept = co_await guarded(ticket, std::move(sleeping));
                if (!slept)
                    co_return; // superseded; the owner may be gone
            }
            const QString candidate = probeUrl(avatarUrl, m_clock());
            const QUrl url(candidate, QUrl::StrictMode);
            if (!isAcceptedAvatarUrl(url))
                continue;
            auto checking = m_check(url);
            std::optional<bool> ok;
            try {
                ok = co_await guarded(ticket, std::move(checking));
            } catch (const APIError&) {
                break; // a refused certificate is refused the same way at every later try
            }
            if (!ok)
                co_return;
            if (*ok) {
                confirmed = candidate;
                break;
            }
        }
    }
    // Only for the session and the upload it was started for.
    if (!confirmed || !m_authManager.isAuthenticated() || m_authManager.currentUserId() != userId) {
        Q_EMIT finished(false);
        co_return;
    }
    User user = *m_authManager.currentUser();
    user.avatarUrl = *confirmed;
    // The address first, then the preview: the views go from the picked picture straight to the
    // confirmed one, never through the old avatar.
    m_authManager.updateUser(user);
    m_authManager.clearAvatarPreviewData();
    Q_EMIT finished(true);
}

QCoro::Task<bool> AvatarProbe::checkOverNetwork(QUrl url)
{
    QNetworkAccessManager* network = m_network.data();
    if (!network || !url.isValid())
        co_return false;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(attemptTimeout.count()));
    // A plain request: no cookie, credential or cached copy of the old picture.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QPointer<QNetworkReply> reply = network->get(request);
    // The status and type of the final reply are all we need: stop before the body arrives.
    auto seen = std::make_shared<std::optional<std::pair<int, QString>>>();
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), [raw = reply.data(), seen] {
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || *seen)
            return;
        *seen = std::make_pair(status.toInt(), raw->header(QNetworkRequest::ContentTypeHeader).toString());
        // Not from inside the reply's own signal: the reply is still delivering it.
        QTimer::singleShot(0, raw, &QNetworkReply::abort);
    });
    co_await ReplyDone { reply.data() };
    if (!reply)
        co_return false;
    reply->deleteLater();
    if (const std::optional<TlsFault> fault = tlsFaultOf(*reply))
        throw APIError::insecureConnection(*fault);
    if (*seen)
        co_return confirms((*seen)->first, (*seen)->second);
    if (reply->error() != QNetworkReply::NoError)
        co_return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return false;
    co_return confirms(status.toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
}

} // namespace morvi
