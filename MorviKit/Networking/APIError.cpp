#include "MorviKit/Networking/APIError.h"

namespace morvi {

APIError::APIError(Kind kind, const QString& text)
    : m_kind(kind)
    , m_text(text)
{
    const QString what = hasText() ? kindName(kind) + QStringLiteral("(") + text + QStringLiteral(")") : kindName(kind);
    m_what = what.toStdString();
}

bool APIError::hasText() const
{
    switch (m_kind) {
    case Kind::BadRequest:
    case Kind::Conflict:
    case Kind::NetworkError:
    case Kind::DecodingError:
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
    }
    return QStringLiteral("unknown");
}

} // namespace morvi
