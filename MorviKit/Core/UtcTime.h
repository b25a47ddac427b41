#pragma once

// Date-times in UTC that behave the same on every Qt the project builds with. Qt 6.8 deprecates
// the Qt::TimeSpec forms; Qt 6.4 has no light UTC zone to use instead: a QTimeZone there gives a
// date-time in the named zone "UTC" (timeSpec() Qt::TimeZone, ISO text "+00:00" instead of "Z",
// every conversion a zone look-up), so on 6.4 the spec stays.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QtGlobal>

namespace morvi {

inline QDateTime utcDateTime(QDate date, QTime time)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(date, time, QTimeZone(QTimeZone::UTC));
#else
    return QDateTime(date, time, Qt::UTC);
#endif
}

inline QDateTime utcFromMSecsSinceEpoch(qint64 msecs)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(QTimeZone::UTC));
#else
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
#endif
}

} // namespace morvi
