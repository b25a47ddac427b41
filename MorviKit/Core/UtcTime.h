#pragma once

// Date-times in UTC that behave the same on every Qt the project builds with: a Qt::TimeSpec
// argument is deprecated in Qt 6.8, and Qt 6.4's QTimeZone UTC gives a date-time in a named zone
// (ISO text "+00:00" rather than "Z"). toUTC() gives the plain UTC date-time on both.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace morvi {

inline QDateTime utcDateTime(QDate date, QTime time)
{
    return QDateTime(date, time, QTimeZone::utc()).toUTC();
}

inline QDateTime utcFromMSecsSinceEpoch(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toUTC();
}

} // namespace morvi
