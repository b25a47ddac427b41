#pragma once

// Hashing helpers for records whose equality covers optional fields: Qt 6.4 has no qHash for
// std::optional, so an absent value and a present one hash through a presence flag.

#include <QHashFunctions>

#include <optional>

namespace morvi::hashing {

template <typename T>
struct OptionalRef {
    const std::optional<T>& value;
};

template <typename T>
OptionalRef<T> optional(const std::optional<T>& value)
{
    return { value };
}

template <typename T>
size_t qHash(const OptionalRef<T>& ref, size_t seed = 0)
{
    return ref.value ? qHashMulti(seed, true, *ref.value) : qHashMulti(seed, false);
}

} // namespace morvi::hashing
