/*
 * Signs a request by reducing it to one canonical text and sending an HMAC of that text in its
 * headers. sign() settles the timestamp and nonce, canonicalString() joins them with the method,
 * path, sorted query and body hash, and hmacSHA256Hex() produces the signature. Nothing is kept
 * between calls; the caller passes the secret in.
 */
#include "MorviKit/Networking/RequestSigner.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace morvi {

QByteArray makeSigningSecret(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // Left uninitialised because the loop below writes each of the n bytes.
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(quint8(a[i]) ^ quint8(b[i]));
    return out;
}

namespace RequestSigner {

QByteArray hexString(const QByteArray& bytes)
{
    return bytes.toHex(); // lower case, no separator
}

QByteArray hmacSHA256Hex(const QByteArray& key, const QByteArray& message)
{
    return hexString(QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256));
}

QByteArray canonicalQuery(const QByteArray& queryText)
{
    if (queryText.isEmpty())
        return {};
    // QByteArray::split keeps empty pieces, which a leading, trailing or doubled "&" produces;
    // they take part in the sort (an empty piece comes first).
    QList<QByteArray> pieces = queryText.split('&');
    // Compares whole pieces as bytes, not numbers: b=2&a=9&a=10 becomes a=10&a=9&b=2.
    std::sort(pieces.begin(), pieces.end());
    return pieces.join('&');
}

QByteArray encodedQueryText(const QUrl& url)
{
    const QByteArray encoded = url.toEncoded(QUrl::RemoveFragment);
    const qsizetype mark = encoded.indexOf('?');
    // Only the first "?" separates; later ones stay in the query.
    return mark < 0 ? QByteArray() : encoded.mid(mark + 1);
}

QByteArray canonicalString(const QByteArray& method, const QUrl& url, const QByteArray& body,
    const QString& timestamp, const QString& nonce)
{
    QByteArray out = method.isEmpty() ? QByteArrayLiteral("GET") : method.toUpper();
    out += '\n';
    // The path is signed decoded, unlike the query: /a%20b goes in as "/a b".
    out += url.path(QUrl::FullyDecoded).toUtf8();
    out += '\n';
    out += canonicalQuery(encodedQueryText(url));
    out += '\n';
    out += hexString(QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    out += '\n';
    out += timestamp.toUtf8();
    out += '\n';
    out += nonce.toUtf8();
    return out;
}

QString currentTimestamp()
{
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

QString newNonce()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void sign(QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
    const QByteArray& secret, const QString& version, std::optional<QString> timestamp,
    std::optional<QString> nonce)
{
    // Both values are fixed once here, so the headers carry exactly what was signed.
    const QString stamp = timestamp ? *timestamp : currentTimestamp();
    const QString once = nonce ? *nonce : newNonce();
    const QUrl url = request.url();
    if (url.isEmpty())
        return;

    const QByteArray signature = hmacSHA256Hex(secret, canonicalString(method, url, body, stamp, once));
    // setRawHeader drops every earlier value of the name, whatever its letter case.
    request.setRawHeader(timestampHeader, stamp.toUtf8());
    request.setRawHeader(nonceHeader, once.toUtf8());
    // Version "v1" gives "v1:" followed by 64 hexadecimal digits.
    request.setRawHeader(signatureHeader, version.toUtf8() + ':' + signature);
}

} // namespace RequestSigner
} // namespace morvi
