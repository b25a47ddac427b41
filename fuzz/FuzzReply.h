#pragma once

// What both record fuzzers do with a reply body:
// - the reader must see the value Qt's reader sees, or refuse where Qt refuses; it may refuse
//   alone only where it is stricter on purpose (a number beyond 64 bits, a lone surrogate, a raw
//   control character), and says so in its message;
// - each record decodes the same from the body as from Qt's rewriting of it, unless a number is
//   written with a fraction or an exponent (the rewriting changes how it is written, and integer
//   fields judge the number as written).
// A DecodingError is the expected answer to bad input; any other exception, a crash or a broken
// invariant is a finding.

#include "MorviKit/Records/APIResponse.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <concepts>
#include <optional>

namespace morvi::fuzzing {

inline void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Body {
    QByteArray bytes;
    std::optional<QByteArray> rewritten; // Qt's rewriting, when records can be compared on it
};

inline bool stricterOnPurpose(const QString& message)
{
    return message.contains(QLatin1String("beyond 64 bits")) || message.contains(QLatin1String("lone surrogate"))
        || message.contains(QLatin1String("control character"));
}

/// Whether some number outside the strings is written with a fraction or an exponent.
inline bool hasRealNumber(const QByteArray& bytes)
{
    const auto numberChar = [](char c) {
        return c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9');
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') {
            for (++i; i < bytes.size() && bytes[i] != '"'; ++i) {
                if (bytes[i] == '\\')
                    ++i;
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            for (; i < bytes.size() && numberChar(bytes[i]); ++i) {
                if (bytes[i] == '.' || bytes[i] == 'e' || bytes[i] == 'E')
                    return true;
            }
            --i;
        }
    }
    return false;
}

inline Body readBody(const QByteArray& bytes)
{
    QJsonParseError qtError {};
    const QJsonDocument qt = QJsonDocument::fromJson(bytes, &qtError);
    const bool qtTakes = qtError.error == QJsonParseError::NoError && (qt.isObject() || qt.isArray());
    Body body { bytes, std::nullopt };
    try {
        const QJsonValue ours = json::readValue(bytes);
        check(qtTakes);
        check(ours == (qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array())));
        if (!hasRealNumber(bytes))
            body.rewritten = qt.toJson(QJsonDocument::Compact);
    } catch (const DecodingError& e) {
        check(!qtTakes || stricterOnPurpose(e.message()));
    }
    return body;
}

/// Field by field; a record without its own equality (User) gives one beside it.
template <typename P>
bool same(const P& a, const P& b)
{
    return a == b;
}

template <typename P>
std::optional<APIResponse<P>> decoded(const QByteArray& bytes, QString* error)
{
    try {
        return decodeEnvelope<P>(bytes);
    } catch (const DecodingError& e) {
        *error = e.message();
    }
    return std::nullopt;
}

template <typename P, typename Use>
void envelope(const Body& body, Use use)
{
    QString error;
    const std::optional<APIResponse<P>> reply = decoded<P>(body.bytes, &error);
    if (body.rewritten) {
        QString rewrittenError;
        const std::optional<APIResponse<P>> again = decoded<P>(*body.rewritten, &rewrittenError);
        check(reply.has_value() == again.has_value() && error == rewrittenError);
        if (reply) {
            check(reply->statusCode == again->statusCode && reply->message == again->message && reply->error == again->error);
            check(reply->data.has_value() == again->data.has_value());
            if (reply->data)
                check(same(*reply->data, *again->data));
        }
    }
    if (reply && reply->data)
        use(*reply->data);
}

template <typename P>
void envelope(const Body& body)
{
    envelope<P>(body, [](const P&) { });
}

} // namespace morvi::fuzzing
