#pragma once

// Signatures for the operations the service only accepts signed: a timestamp, a one-time nonce and
// an HMAC-SHA256 over a six-line canonical form of the request, sent in three headers.
//
// The signer reads the URL from the request it is given, so the client must call it on the very
// request that goes out, after the URL, method and body are final: QUrl normalises percent-escapes,
// and a signature over a URL text built earlier would not match what the service receives.

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <optional>

namespace morvi {

/// The signing key: byte i is a[i] XOR b[i], as long as the shorter input.
QByteArray makeSigningSecret(const QByteArray& a, const QByteArray& b);

namespace RequestSigner {

inline constexpr char timestampHeader[] = "x-timestamp";
inline constexpr char nonceHeader[] = "x-nonce";
inline constexpr char signatureHeader[] = "x-signature";

/// Sets "x-timestamp", "x-nonce" and "x-signature" on `request`, replacing earlier values.
/// `method` and `body` are exactly what is sent (an empty method counts as GET, an empty body is
/// hashed as zero bytes); `secret` is the HMAC key. Without `timestamp` the current Unix time in
/// whole seconds is used, without `nonce` a new upper-case UUID. A request without a URL is left
/// untouched.
void sign(QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
    const QByteArray& secret, const QString& version, std::optional<QString> timestamp = {},
    std::optional<QString> nonce = {});

/// The six lines the signature covers, joined by single line feeds: method, decoded path,
/// canonical query, SHA-256 of the body, timestamp and nonce.
QByteArray canonicalString(const QByteArray& method, const QUrl& url, const QByteArray& body,
    const QString& timestamp, const QString& nonce);

/// The encoded query text split at every "&" (empty pieces kept), sorted by byte order and joined
/// again. Nothing is decoded or re-encoded.
QByteArray canonicalQuery(const QByteArray& queryText);

/// The query of the URL as it goes on the wire: everything after the first "?" of its encoded
/// form, without any fragment; empty when there is none.
QByteArray encodedQueryText(const QUrl& url);

/// Two lower-case hexadecimal digits per byte, no separator.
QByteArray hexString(const QByteArray& bytes);

QByteArray hmacSHA256Hex(const QByteArray& key, const QByteArray& message);

/// Current Unix time in whole seconds as decimal text.
QString currentTimestamp();

/// A new random UUID: 36 upper-case characters in groups of 8-4-4-4-12.
QString newNonce();

} // namespace RequestSigner
} // namespace morvi
