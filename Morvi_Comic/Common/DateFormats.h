#pragma once

// Dates and counts as the screens show them: strict readers of the service's ISO 8601 times, the
// short relative time ("3 hr. ago") in the app's language and compact counts ("1.2K") in the
// desktop's locale, both through ICU.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

namespace morvi::iso8601 {

/// The forms the service writes. Each must match the whole text; anything else is no date.
enum class Form {
    /// "2024-05-01T12:30:45.123": fractional seconds, no zone, read as UTC.
    FractionNoZone,
    /// "2024-05-01T12:30:45Z" or "…+08:00": an internet date-time without fractional seconds.
    InternetDateTime,
    /// "2024-05-01T12:30:45.123Z" or "…-05:30": an internet date-time with fractional seconds.
    InternetDateTimeWithFraction,
};

/// The instant (in UTC), or nullopt. Qt's own reader takes a zone-less time as local time and
/// forgives too much, so it is not used.
std::optional<QDateTime> parse(QStringView text, Form form);

/// An internet date-time with fractional seconds, else without them.
std::optional<QDateTime> parseInternetDateTime(QStringView text);

/// What the comment cells read: fraction without zone (UTC), else an internet date-time without
/// fraction.
std::optional<QDateTime> parseServiceTimestamp(QStringView text);

} // namespace morvi::iso8601

namespace morvi {

/// How far ahead of the desktop's clock a time may be and still read as the present: the
/// service's own window for a client's clock.
inline constexpr std::chrono::milliseconds kClockSkewTolerance { 5 * 60 * 1000 };

/// `date` relative to `now` in abbreviated units ("3 hr. ago", "in 2 days"): the largest whole
/// calendar unit of the span, numbers as numbers ("1 day ago", never "yesterday"). A span under a
/// second, or a date up to kClockSkewTolerance ahead, reads as the present ("now"). By default in
/// the app's language.
QString relativeTimeText(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

/// A count in compact notation ("1.2K", "12K", "3.4M"; "1.2万" in Chinese). By default in the
/// desktop's locale, as counts elsewhere on the desktop.
QString compactNumberText(qint64 value, const QLocale& locale = QLocale::system());

} // namespace morvi
