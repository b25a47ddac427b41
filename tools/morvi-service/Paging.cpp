/*
 * Pages lists by handing the client a token that holds the next offset. A token is the base64url
 * text of 16 bytes: the offset as 8 big-endian bytes, then the first 8 bytes of an HMAC-SHA256
 * over scope and offset. A handler gets its PageRequest from readPageRequest and passes it to
 * withNextToken with the same scope, since a token made under another scope is refused when it
 * comes back.
 */
#include "Paging.h"

#include "Http.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr int kMacBytes = 8;
constexpr qint64 kMaxPageSize = 100;

QByteArray::Base64Options tokenEncoding()
{
    return QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

} // namespace

// The key is random for each instance, so a token passes only in the PageTokens object that made
// it, not after a restart.
PageTokens::PageTokens()
    : m_secret(32, '\0')
{
    for (auto& byte : m_secret)
        byte = char(QRandomGenerator::system()->bounded(256));
}

QByteArray PageTokens::mac(const QString& scope, qint64 offset) const
{
    // The offset's digits hold no line break, so the last '\n' marks where the scope ends and two
    // different pairs cannot give the same message.
    const QByteArray message = scope.toUtf8() + '\n' + QByteArray::number(offset);
    return QMessageAuthenticationCode::hash(message, m_secret, QCryptographicHash::Sha256).left(kMacBytes);
}

QString PageTokens::make(const QString& scope, qint64 offset) const
{
    QByteArray raw(8, '\0');
    qToBigEndian<qint64>(offset, raw.data());
    raw += mac(scope, offset);
    return QString::fromLatin1(raw.toBase64(tokenEncoding()));
}

qint64 PageTokens::read(const QString& scope, const std::optional<QString>& token) const
{
    if (!token)
        return 0;
    const auto invalid = [] { return HttpError::badRequest(QStringLiteral("Invalid page token")); };
    const QByteArray text = token->toLatin1();
    // An empty token is an error, unlike an absent one, which means offset 0.
    if (token->isEmpty() || text.size() != token->size())
        throw invalid();
    const auto decoded = QByteArray::fromBase64Encoding(text, tokenEncoding() | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 8 + kMacBytes)
        throw invalid();
    const qint64 offset = qFromBigEndian<qint64>(decoded.decoded.constData());
    if (offset < 0 || decoded.decoded.mid(8) != mac(scope, offset))
        throw invalid();
    return offset;
}

PageRequest readPageRequest(const RequestContext& ctx, const PageTokens& tokens, const QString& scope)
{
    const auto size = ctx.queryInt(QStringLiteral("pageSize"), 1, kMaxPageSize);
    if (!size)
        throw HttpError::badRequest(QStringLiteral("pageSize is required"));
    return {tokens.read(scope, ctx.queryValue(QStringLiteral("pageToken"))), *size};
}

PageRequest readPageRequest(const RequestContext& ctx, const PageTokens& tokens, const QString& scope, qint64 size)
{
    const auto given = ctx.queryInt(QStringLiteral("pageSize"), 1, kMaxPageSize);
    // The default `size` is used as given, without the 1..100 limit.
    return {tokens.read(scope, ctx.queryValue(QStringLiteral("pageToken"))), given.value_or(size)};
}

QJsonObject withNextToken(QJsonObject list, const PageTokens& tokens, const QString& scope, const PageRequest& page, qint64 total)
{
    // With offset 40 and size 20, a total of 60 gives next = 60 and no token, while a total of 61
    // gives a token for 60.
    const qint64 next = page.offset + page.size;
    if (next < total)
        list.insert(QStringLiteral("nextPageToken"), tokens.make(scope, next));
    return list;
}
