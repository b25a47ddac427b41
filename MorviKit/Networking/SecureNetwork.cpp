#include "MorviKit/Networking/SecureNetwork.h"

#include <QFile>
#include <QNetworkReply>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslCertificateExtension>

namespace morvi {

namespace {

// Where a refused reply keeps its fault: the reply is all its reader gets.
constexpr const char* kFaultProperty = "morviTlsFault";

bool isAuthority(const QSslCertificate& certificate)
{
    // A certificate that may sign others says so in its basic constraints; a server's own
    // certificate given by mistake would make every other certificate it signs look trusted.
    for (const QSslCertificateExtension& extension : certificate.extensions()) {
        if (extension.oid() == QLatin1String("2.5.29.19"))
            return extension.value().toMap().value(QStringLiteral("ca")).toBool();
    }
    return false;
}

// A session belongs to the one scheme, host and port it was made with.
QString originOf(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace

TlsTrust::TlsTrust()
    : m_configuration(QSslConfiguration::defaultConfiguration())
{
    // Qt keeps a TLS 1.3 session ticket, which arrives after the handshake, only where it is allowed to
    // persist sessions; the manager below carries it to the host's next connection.
    m_configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
}

std::optional<TlsTrust> TlsTrust::withAuthorityFile(const QString& path, QString* problem)
{
    QFile file(path);
    if (!file.exists()) {
        *problem = QStringLiteral("names a file that does not exist");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot be read: %1").arg(file.errorString());
        return std::nullopt;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.size() != 1 || certificates.constFirst().isNull()) {
        *problem = QStringLiteral("must hold exactly one PEM certificate");
        return std::nullopt;
    }
    const QSslCertificate& authority = certificates.constFirst();
    if (!isAuthority(authority)) {
        *problem = QStringLiteral("holds a certificate that is not a certificate authority");
        return std::nullopt;
    }
    if (authority.expiryDate() < QDateTime::currentDateTimeUtc()) {
        *problem = QStringLiteral("holds an authority that has expired");
        return std::nullopt;
    }
    TlsTrust trust;
    // The system's authorities are listed in full: adding to the default configuration's own
    // list would turn off the loading of system authorities on demand, leaving only this one.
    trust.m_configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + certificates);
    return trust;
}

TlsFault tlsFaultOf(const QList<QSslError>& errors)
{
    bool selfSigned = false, untrusted = errors.isEmpty(), expired = false, notYetValid = false, wrongHost = false;
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            selfSigned = true;
            break;
        case QSslError::CertificateExpired:
            expired = true;
            break;
        case QSslError::CertificateNotYetValid:
            notYetValid = true;
            break;
        case QSslError::HostNameMismatch:
            wrongHost = true;
            break;
        default:
            untrusted = true;
            break;
        }
    }
    if (selfSigned)
        return TlsFault::SelfSigned;
    if (untrusted)
        return TlsFault::Untrusted;
    if (expired)
        return TlsFault::Expired;
    if (notYetValid)
        return TlsFault::NotYetValid;
    if (wrongHost)
        return TlsFault::WrongHost;
    return TlsFault::Untrusted;
}

std::optional<TlsFault> tlsFaultOf(const QNetworkReply& reply)
{
    const QVariant fault = reply.property(kFaultProperty);
    if (fault.isValid())
        return TlsFault(fault.toInt());
    if (reply.error() == QNetworkReply::SslHandshakeFailedError)
        return TlsFault::Handshake;
    return std::nullopt;
}

SecureNetworkAccessManager::SecureNetworkAccessManager(TlsTrust trust, QObject* parent)
    : QNetworkAccessManager(parent)
    , m_trust(std::move(trust))
{
    setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkReply* SecureNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
    QIODevice* outgoingData)
{
    QNetworkRequest secured = request;
    // Set on plain requests too: a redirect to HTTPS goes on with the request's configuration.
    QSslConfiguration configuration = m_trust.configuration();
    if (const auto ticket = m_sessionTickets.constFind(originOf(request.url())); ticket != m_sessionTickets.cend())
        configuration.setSessionTicket(*ticket);
    secured.setSslConfiguration(configuration);
    const QVariant policy = secured.attribute(QNetworkRequest::RedirectPolicyAttribute);
    if (policy.isValid()) {
        switch (QNetworkRequest::RedirectPolicy(policy.toInt())) {
        case QNetworkRequest::ManualRedirectPolicy:
        case QNetworkRequest::NoLessSafeRedirectPolicy:
        case QNetworkRequest::SameOriginRedirectPolicy:
            break;
        case QNetworkRequest::UserVerifiedRedirectPolicy:
            secured.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            break;
        }
    }
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, secured, outgoingData);
    if (!reply)
        return reply;
    // Never ignored: the network stack then aborts the handshake itself, so the request is never
    // written, and the reply ends as refused. It keeps why. (Aborting the reply from here as
    // well would end it twice.)
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
        reply->setProperty(kFaultProperty, int(tlsFaultOf(errors)));
    });
    // Qt shares a session only between the connections of one host's pool, and for TLS 1.3 it
    // shares one taken before the server's ticket came, which cannot resume. The ticket a finished
    // reply holds is kept for its host (after redirects: the host that answered), so that a new
    // pool for it, once the idle one has gone, resumes rather than starting over.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (tlsFaultOf(*reply))
            return;
        const QByteArray ticket = reply->sslConfiguration().sessionTicket();
        if (!ticket.isEmpty())
            m_sessionTickets.insert(originOf(reply->url()), ticket);
    });
    return reply;
}

} // namespace morvi
