#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <atomic>

// The service's notion of "now". Tests move it forward through the admin
// interface instead of sleeping, so token expiry, signature windows and rate
// limits all read the same shifted clock.
class ServiceClock
{
public:
    qint64 nowMs() const { return QDateTime::currentMSecsSinceEpoch() + m_offsetMs.load(); }
    qint64 nowSec() const { return nowMs() / 1000; }
    qint64 offsetMs() const { return m_offsetMs.load(); }
    void setOffsetMs(qint64 offset) { m_offsetMs.store(offset); }
    void advanceMs(qint64 delta) { m_offsetMs.fetch_add(delta); }
    void setNowMs(qint64 now) { m_offsetMs.store(now - QDateTime::currentMSecsSinceEpoch()); }

    // Service timestamps travel as ISO 8601 UTC text with milliseconds.
    static QString iso(qint64 ms)
    {
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    }

private:
    std::atomic<qint64> m_offsetMs{0};
};
