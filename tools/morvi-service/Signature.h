#pragma once

#include <QByteArray>
#include <QHash>

#include <map>
#include <mutex>

class ServiceClock;

namespace httplib {
struct Request;
}

// Request signatures: "x-signature" = "v1:" + hex HMAC-SHA256 over six lines
// (method, decoded path, sorted raw query, body digest, timestamp, nonce).
// Everything is computed from the bytes received, never from a re-encoded URL,
// so a client that signs one form of the URL and sends another is refused.
namespace signature {

// Splits the raw query at every '&' (empty pieces kept), sorts the pieces by
// bytes and joins them again. Nothing is decoded.
QByteArray canonicalQuery(const QByteArray& rawQuery);

// The six-line string for a request target as received on the wire.
QByteArray canonicalString(const QByteArray& method, const QByteArray& rawTarget, const QByteArray& body,
                           const QByteArray& timestamp, const QByteArray& nonce);

QByteArray hmacHex(const QByteArray& key, const QByteArray& message);

} // namespace signature

class SignatureVerifier
{
public:
    enum class Result {
        Ok,
        MissingHeaders,
        MalformedTimestamp,
        StaleTimestamp,
        MalformedNonce,
        ReplayedNonce,
        MalformedSignature,
        BadSignature,
    };

    SignatureVerifier(QByteArray key, const ServiceClock& clock, int windowSec);

    // Checks the three headers; a nonce is remembered only once a request
    // has passed every other check, so forged requests cannot burn nonces.
    Result verify(const httplib::Request& req);
    static const char* describe(Result result);
    void forgetNonces();

private:
    QByteArray m_key;
    const ServiceClock& m_clock;
    int m_windowSec;
    // Remembered nonces, and the same nonces ordered by the server second they may be forgotten,
    // so each check drops only what has expired instead of looking at every nonce.
    std::mutex m_mutex;
    QHash<QByteArray, qint64> m_nonces;
    std::multimap<qint64, QByteArray> m_expiry;
};
