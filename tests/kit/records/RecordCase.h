#pragma once

// Small helpers for the record tests: fixtures are JSON objects edited one key at a time, so each
// case shows exactly what differs from a valid value.

#include "MorviKit/Core/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace morvi::testing {

inline QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

inline QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/// Decodes a T or records a test failure with the decoder's reason.
template <typename T>
T decodeOk(const QByteArray& json)
{
    try {
        return json::decodeDocument<T>(json);
    } catch (const DecodingError& error) {
        ADD_FAILURE() << "unexpected decoding error: " << error.what();
        return T {};
    }
}

/// The decoding error's message, or an empty text when the value decoded.
template <typename T>
QString decodeError(const QByteArray& json)
{
    try {
        (void)json::decodeDocument<T>(json);
    } catch (const DecodingError& error) {
        return error.message();
    }
    return {};
}

using Edit = std::function<void(QJsonObject&)>;

inline Edit set(const char* key, QJsonValue value)
{
    return [key, value](QJsonObject& o) { o.insert(QLatin1String(key), value); };
}

inline Edit drop(const char* key)
{
    return [key](QJsonObject& o) { o.remove(QLatin1String(key)); };
}

/// One edit of a valid fixture and what it must do: decode, or fail naming `failingKey` (the
/// decoder's path, e.g. "user.bio").
struct EditCase {
    const char* name;
    Edit edit;
    const char* failingKey = nullptr;
};

inline void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

/// Applies the edit to `fixture`, decodes T and checks the outcome; returns the decoded value
/// when it decoded.
template <typename T>
std::optional<T> checkEdit(QJsonObject fixture, const EditCase& c)
{
    c.edit(fixture);
    const QString error = decodeError<T>(bytes(fixture));
    if (c.failingKey) {
        EXPECT_TRUE(error.contains(QStringLiteral("'%1'").arg(QLatin1String(c.failingKey))))
            << "expected a failure at " << c.failingKey << ", got: " << error.toStdString();
        return std::nullopt;
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return error.isEmpty() ? std::optional<T>(json::decodeDocument<T>(bytes(fixture))) : std::nullopt;
}

} // namespace morvi::testing
