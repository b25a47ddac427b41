#pragma once

// Enumerations that travel as exact, case-sensitive strings (query items, JSON values).
//
// An enumeration opts in by specialising EnumStrings<E> with its cases and their strings, in
// declared order; `toString`, `fromString`, hashing by string and JSON decoding then follow.
// `allCases<E>()` exists only for enumerations that set `listsAllCases`.

#include "MorviKit/Core/Json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace morvi {

template <typename E>
struct EnumStrings; // specialise: static constexpr std::array<std::pair<E, const char*>, N> cases;
                    //             static constexpr bool listsAllCases;

template <typename E>
concept StringEnum = std::is_enum_v<E> && requires {
    EnumStrings<E>::cases;
    { EnumStrings<E>::listsAllCases } -> std::convertible_to<bool>;
};

template <StringEnum E>
QString toString(E value)
{
    for (const auto& [e, text] : EnumStrings<E>::cases) {
        if (e == value)
            return QString::fromLatin1(text);
    }
    return {}; // only reachable with a value cast from outside the enumeration
}

/// Exactly one of the listed strings, letter case included; anything else yields nothing.
template <StringEnum E>
std::optional<E> fromString(QStringView text)
{
    for (const auto& [e, string] : EnumStrings<E>::cases) {
        if (text == QLatin1String(string))
            return e;
    }
    return std::nullopt;
}

template <StringEnum E>
    requires(EnumStrings<E>::listsAllCases)
QList<E> allCases()
{
    QList<E> out;
    out.reserve(qsizetype(EnumStrings<E>::cases.size()));
    for (const auto& entry : EnumStrings<E>::cases)
        out.append(entry.first);
    return out;
}

/// Equal cases hash equally because the hash is the case's string. Each enumeration declares its
/// `qHash` as a plain function calling this one, right after its EnumStrings: a function template
/// would tie with Qt's own generic one for enumerations (Qt 6.5 and later), making a call ambiguous
/// or letting QHash take Qt's hash, whereas a plain function is preferred to any template.
template <StringEnum E>
size_t hashByString(E value, size_t seed) noexcept
{
    return qHash(toString(value), seed);
}

namespace json {
template <StringEnum E>
struct Decoder<E> {
    static E decode(Value value, const Path& path)
    {
        const std::optional<E> e = fromString<E>(readString(value, path));
        if (!e)
            fail(path, QStringLiteral("holds an unknown value"));
        return *e;
    }
};
} // namespace json

} // namespace morvi
