/*
 * Turns an error's case and text into the message that what() returns. The header's factories
 * reach the private constructor, which composes that message once; for a refused connection,
 * tlsFaultName() has already supplied the text. A status or fault set afterwards does not change
 * the message.
 */
#include "MorviKit/Networking/APIError.h"

namespace morvi {

APIError::APIError(Kind kind, const QString& text)
    : m_kind(kind)
    , m_text(text)
{
    // Conflict with the text "taken" gives conflict(taken), with an empty text conflict(), and
    // NotFound just notFound.
    const QString what = hasText() ? kindName(kind) + QStringLiteral("(") + text + QStringLiteral(")") : kindName(kind);
    // Stored because what() returns a pointer into this string, which must live as long as the
    // error.
    m_what = what.toStdString();
}

// Goes by the case alone, so it stays true when the text is empty.
bool APIError::hasText() const
{
    switch (m_kind) {
    case Kind::BadRequest:
    case Kind::Conflict:
    case Kind::NetworkError:
    case Kind::DecodingError:
    case Kind::InsecureConnection:
        return true;
    default:
        return false;
    }
}

QString APIError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::BadRequest: return QStringLiteral("badRequest");
    case Kind::Conflict: return QStringLiteral("conflict");
    case Kind::NetworkError: return QStringLiteral("networkError");
    case Kind::DecodingError: return QStringLiteral("decodingError");
    case Kind::Unauthorized: return QStringLiteral("unauthorized");
    case Kind::NotFound: return QStringLiteral("notFound");
    case Kind::TooManyRequests: return QStringLiteral("tooManyRequests");
    case Kind::NotModified: return QStringLiteral("notModified");
    case Kind::ServerError: return QStringLiteral("serverError");
    case Kind::InsecureConnection: return QStringLiteral("insecureConnection");
    }
    return QStringLiteral("unknown");
}

QString APIError::tlsFaultName(TlsFault fault)
{
    switch (fault) {
    case TlsFault::Untrusted: return QStringLiteral("untrusted");
    case TlsFault::SelfSigned: return QStringLiteral("selfSigned");
    case TlsFault::Expired: return QStringLiteral("expired");
    case TlsFault::NotYetValid: return QStringLiteral("notYetValid");
    case TlsFault::WrongHost: return QStringLiteral("wrongHost");
    case TlsFault::Handshake: return QStringLiteral("handshake");
    }
    return QStringLiteral("unknown");
}

} // namespace morvi
