#pragma once

// The bio is limited in user-perceived characters (grapheme clusters), not UTF-16 units: an emoji
// built of several code points counts once, and a cut never splits one.

#include <QString>

namespace morvi::bio {

inline constexpr qsizetype maxCharacters = 1000;
/// From this count on the counter shows the error colour.
inline constexpr qsizetype warningFrom = 951;

qsizetype characterCount(const QString& text);

/// The first `count` characters of `text` (all of it when it is shorter).
QString firstCharacters(const QString& text, qsizetype count);

/// What an edited draft becomes: unchanged up to the limit, otherwise its first 1000 characters.
QString limited(const QString& draft);

} // namespace morvi::bio
