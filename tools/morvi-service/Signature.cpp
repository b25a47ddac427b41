/*
 * Decides whether a request was signed with the shared key, is recent and has not been accepted
 * before. verify() starts with the cheap checks on header form and time, then rebuilds the
 * canonical string from the received bytes and compares its HMAC with the header, and only then
 * takes the lock to look up and record the nonce. The two nonce containers hold the same entries
 * and must change together under m_mutex. The clock is kept by reference, so it has to outlive the
 * verifier.
 */
#include "Signature.h"

#include "Clock.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <algorithm>

#include <httplib.h>

namespace signature {

QByteArray canonicalQuery(const QByteArray& rawQuery)
{
    if (rawQuery.isEmpty())
        return {};
    // For example "b=2&a=1&&a=0" splits into four pieces, one of them empty, and comes back as
    // "&a=0&a=1&b=2".
    QList<QByteArray> pieces = rawQuery.split('&');
    std::sort(pieces.begin(), pieces.end()); // QByteArray compares bytes as unsigned
    return pieces.join('&');
}

QByteArray canonicalString(const QByteArray& method, const QByteArray& rawTarget, const QByteArray& body,
                           const QByteArray& timestamp, const QByteArray& nonce)
{
    // Only the first '?' separates, so "/a?b?c" has the path "/a" and the query "b?c". "/a" and
    // "/a?" both give an empty query line and therefore the same string.
    const qsizetype mark = rawTarget.indexOf('?');
    const QByteArray rawPath = mark < 0 ? rawTarget : rawTarget.left(mark);
    const QByteArray rawQuery = mark < 0 ? QByteArray() : rawTarget.mid(mark + 1);
    // The path is decoded but the query stays raw: "/a%20b?q=%20" contributes "/a b" and "q=%20".
    // An empty body still contributes the digest of zero bytes, so the number of lines does not
    // vary.
    const QByteArray lines[] = {
        method.isEmpty() ? QByteArray("GET") : method.toUpper(),
        QByteArray::fromPercentEncoding(rawPath),
        canonicalQuery(rawQuery),
        QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex(),
        timestamp,
        nonce,
    };
    return QByteArrayList(std::begin(lines), std::end(lines)).join('\n');
}

QByteArray hmacHex(const QByteArray& key, const QByteArray& message)
{
    // Qt takes the message before the key, the reverse of this function's parameters. toHex()
    // gives lower-case digits, the form that the signature pattern in verify() demands.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

} // namespace signature

SignatureVerifier::SignatureVerifier(QByteArray key, const ServiceClock& clock, int windowSec)
    : m_key(std::move(key))
    , m_clock(clock)
    , m_windowSec(windowSec)
{
}

namespace {

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of stopping at the first one, so the
    // time taken does not show how many leading bytes matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

SignatureVerifier::Result SignatureVerifier::verify(const httplib::Request& req)
{
    // Exactly one of each is required: a repeated header is refused like an absent one, which
    // leaves no doubt about which value was signed.
    if (req.get_header_value_count("x-timestamp") != 1 || req.get_header_value_count("x-nonce") != 1
        || req.get_header_value_count("x-signature") != 1)
        return Result::MissingHeaders;
    const QByteArray timestamp = QByteArray::fromStdString(req.get_header_value("x-timestamp"));
    const QByteArray nonce = QByteArray::fromStdString(req.get_header_value("x-nonce"));
    const QByteArray header = QByteArray::fromStdString(req.get_header_value("x-signature"));

    // Whole seconds in decimal, no sign, no leading zeros.
    static const QRegularExpression secondsPattern(QStringLiteral("^(0|[1-9][0-9]{0,11})$"));
    if (!secondsPattern.match(QString::fromLatin1(timestamp)).hasMatch())
        return Result::MalformedTimestamp;
    // The pattern allows at most twelve digits, so this conversion cannot overflow.
    const qint64 sentAt = timestamp.toLongLong();
    const qint64 now = m_clock.nowSec();
    // Both ends are inclusive: with a window of 300 and a clock at 1000, timestamps 700 to 1300
    // pass.
    if (sentAt < now - m_windowSec || sentAt > now + m_windowSec)
        return Result::StaleTimestamp;

    // An upper-case UUID, as the wire contract says.
    static const QRegularExpression uuidPattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    if (!uuidPattern.match(QString::fromLatin1(nonce)).hasMatch())
        return Result::MalformedNonce;

    static const QRegularExpression signaturePattern(QStringLiteral("^v1:[0-9a-f]{64}$"));
    if (!signaturePattern.match(QString::fromLatin1(header)).hasMatch())
        return Result::MalformedSignature;

    const QByteArray canonical = signature::canonicalString(QByteArray::fromStdString(req.method),
                                                            QByteArray::fromStdString(req.target),
                                                            QByteArray::fromStdString(req.body), timestamp, nonce);
    // mid(3) drops "v1:" and leaves the 64 hex digits that hmacHex() also produces.
    if (!constantTimeEquals(signature::hmacHex(m_key, canonical), header.mid(3)))
        return Result::BadSignature;

    std::lock_guard lock(m_mutex);
    // The map is ordered by expiry, so the loop can stop at the first entry that is still needed.
    while (!m_expiry.empty() && m_expiry.begin()->first < now) {
        m_nonces.remove(m_expiry.begin()->second);
        m_expiry.erase(m_expiry.begin());
    }
    if (m_nonces.contains(nonce))
        return Result::ReplayedNonce;
    // Kept for two windows: a timestamp can be up to one window in the future.
    const qint64 forgetAt = now + 2 * m_windowSec;
    // With a window of 300 and a clock at 1000, a timestamp of 1300 stays acceptable through
    // second 1600. The nonce expires at 1600 and, because the loop above compares with "<", is
    // dropped from 1601 on.
    m_nonces.insert(nonce, forgetAt);
    m_expiry.emplace(forgetAt, nonce);
    return Result::Ok;
}

const char* SignatureVerifier::describe(Result result)
{
    switch (result) {
    case Result::Ok:
        return "OK";
    case Result::MissingHeaders:
        return "Missing signature headers";
    case Result::MalformedTimestamp:
        return "Malformed x-timestamp";
    case Result::StaleTimestamp:
        return "x-timestamp outside the allowed window";
    case Result::MalformedNonce:
        return "Malformed x-nonce";
    case Result::ReplayedNonce:
        return "Replayed x-nonce";
    case Result::MalformedSignature:
        return "Malformed x-signature";
    case Result::BadSignature:
        return "Signature mismatch";
    }
    return "Invalid signature";
}

void SignatureVerifier::forgetNonces()
{
    // One lock covers both clears, so a concurrent verify() never sees a nonce in one container
    // and not the other.
    std::lock_guard lock(m_mutex);
    m_nonces.clear();
    m_expiry.clear();
}
