#pragma once

// How every connection of the app is made secure. The app trusts the system's certificate
// authorities, plus at most one more it is given (a private service's); verification is never
// turned off, no error is ever ignored and no certificate is pinned. A certificate that fails is a
// refusal: the request ends during the handshake, before any of it is sent, and the reply says
// why (tlsFaultOf). A redirect never steps down from HTTPS to HTTP.

#include "MorviKit/Networking/APIError.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslError>

#include <optional>

namespace morvi {

/// The authorities the app trusts. Cheap to copy.
class TlsTrust {
public:
    /// The system's authorities only.
    TlsTrust();
    /// The system's authorities and the one in the PEM file at `path`. Nothing, and `problem`
    /// says why, when the file is missing, unreadable or holds no usable authority certificate.
    static std::optional<TlsTrust> withAuthorityFile(const QString& path, QString* problem);

    /// What every request of the app carries.
    const QSslConfiguration& configuration() const { return m_configuration; }

private:
    QSslConfiguration m_configuration;
};

/// The one fault to report for what the handshake found: an unknown signer first (the rest of a
/// certificate nobody vouches for means nothing), then its dates, then its host name.
TlsFault tlsFaultOf(const QList<QSslError>& errors);

/// The fault that ended `reply`, if it was refused for its TLS.
std::optional<TlsFault> tlsFaultOf(const QNetworkReply& reply);

/// A network manager whose every request is secured as above: the trust's configuration, a
/// refusal on any certificate error, and a redirect policy that never steps down to plain HTTP
/// (a request may ask for manual redirects or for the same origin, never for more). A host's new
/// connections resume the TLS session of its latest finished reply, still verified as above.
class SecureNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit SecureNetworkAccessManager(TlsTrust trust = {}, QObject* parent = nullptr);

    const TlsTrust& trust() const { return m_trust; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    TlsTrust m_trust;
    QHash<QString, QByteArray> m_sessionTickets; ///< each origin's latest TLS session, to resume
};

} // namespace morvi
