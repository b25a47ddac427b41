#pragma once

// The five HTTP methods the service is spoken to with.

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace morvi {

enum class HTTPMethod { Get, Post, Put, Patch, Delete };

/// The method's text as it goes on the request line.
constexpr const char* httpMethodText(HTTPMethod method) noexcept
{
    switch (method) {
    case HTTPMethod::Get: return "GET";
    case HTTPMethod::Post: return "POST";
    case HTTPMethod::Put: return "PUT";
    case HTTPMethod::Patch: return "PATCH";
    case HTTPMethod::Delete: return "DELETE";
    }
    return "GET";
}

inline QByteArray httpMethodBytes(HTTPMethod method)
{
    return QByteArray(httpMethodText(method));
}

/// Exactly one of the five texts, case-sensitive: "get" or "Get" is no method.
inline std::optional<HTTPMethod> httpMethodFromText(QStringView text)
{
    for (HTTPMethod m : { HTTPMethod::Get, HTTPMethod::Post, HTTPMethod::Put, HTTPMethod::Patch, HTTPMethod::Delete }) {
        if (text == QLatin1String(httpMethodText(m)))
            return m;
    }
    return std::nullopt;
}

inline size_t qHash(HTTPMethod method, size_t seed = 0) noexcept
{
    return qHash(QLatin1String(httpMethodText(method)), seed);
}

} // namespace morvi
