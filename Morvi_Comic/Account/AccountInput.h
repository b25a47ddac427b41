#pragma once

// How the account screens read what the reader typed: which characters count as blank at the ends
// of a field, how long a text is as the reader sees it, and what a username may look like.

#include <QString>

namespace morvi::account {

/// Removes space separators (U+0020, no-break space, the ideographic space and the rest of the
/// Zs category) and tabs from both ends. Line breaks are kept: a name that ends in one is not
/// the name without it.
QString trimmedSpacesAndTabs(const QString& text);

/// Characters as the reader sees them (extended grapheme clusters): a flag, a family emoji or a
/// letter with combining marks counts as one.
qsizetype graphemeCount(const QString& text);

/// Whether the whole text is a letter followed by 2 to 29 letters, digits, '_', '.' or '-'.
/// Unlike a search for the anchored pattern, a trailing line break does not slip through.
bool isWellFormedUsername(const QString& text);

} // namespace morvi::account
