#pragma once

// The short comic code: "MC" followed by seven digits, the one place that knows its form.

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

/// One code found in a free text.
struct MorCodeReference {
    /// Where the code sits in the searched QString, in UTF-16 code units, end exclusive: exactly
    /// the span a link has to cover.
    struct Range {
        qsizetype start = 0;
        qsizetype end = 0;

        qsizetype length() const { return end - start; }
        bool operator==(const Range&) const = default;
    };

    QString matchedText;    // as written, for example "mC42"
    QString normalizedCode; // for example "MC0000042"
    Range range;

    bool operator==(const MorCodeReference&) const = default;
};

namespace MorCode {

/// Digits of a normalised code.
inline constexpr int digitsCount = 7;

/// The canonical "MC" + seven digits form of a candidate code, or nothing when the text is not a
/// code. Counts user-perceived characters; digits of any script pass through unchanged and are
/// padded in front with ASCII zeros. Pure and thread-safe.
std::optional<QString> normalize(const QString& text);

/// Every code written in the text, in text order, each with its UTF-16 range. The pattern is
/// compiled once per process; word boundaries and digits follow Unicode, not ASCII.
QList<MorCodeReference> references(const QString& text);

} // namespace MorCode
} // namespace morvi
