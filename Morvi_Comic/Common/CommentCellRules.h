#pragma once

// What a comment cell shows, decided once for every host: the replies preview under a comment,
// the author's handle and the relative time of a comment.

#include "MorviKit/Records/Comments.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace morvi {

/// The replies preview of a full (not compact) comment cell.
struct RepliesSection {
    /// "View all %1 replies" with the total, empty when there is no label.
    QString label;
    /// How many of the latest replies are shown as reply cells, in the order given.
    qsizetype shownReplies = 0;

    bool operator==(const RepliesSection&) const = default;
};

/// Latest replies present: their cells, below the label when the total is larger than what was
/// sent. No replies sent but a positive total: the label alone. Otherwise nothing.
RepliesSection repliesSection(const Comment& comment);

/// The author's handle: "@" and the user name.
QString handleText(const QString& username);

/// The instant of a comment's timestamp: fractional seconds without a zone (read as UTC), an
/// internet date-time, or one with fractional seconds and a zone. Nothing for anything else.
std::optional<QDateTime> commentTimestamp(QStringView text);

/// The timestamp relative to `now` in abbreviated units; empty when it is no timestamp.
QString commentTimeText(QStringView timestamp, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace morvi
