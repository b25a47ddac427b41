/*
 * Turns pull distance, dragging and the busy and enabled flags into an armed state and a refresh
 * request. The setters drop a value that changes nothing, store and signal the rest, and the armed
 * state is worked out again from the fields in update(). Letting go while armed leads to
 * trigger(), which holds the refreshing state until busy falls.
 */
#include "Morvi_Comic/Common/PullToRefreshController.h"

#include <algorithm>

namespace morvi {

PullToRefreshController::PullToRefreshController(QObject* parent)
    : QObject(parent)
{
}

void PullToRefreshController::setPullDistance(qreal distance)
{
    distance = std::max<qreal>(0, distance);
    // qFuzzyCompare is relative and of no use near 0, the resting distance, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(distance + 1, m_pullDistance + 1))
        return;
    m_pullDistance = distance;
    Q_EMIT pullDistanceChanged();
    update();
}

void PullToRefreshController::setDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    // m_armed still tells how things stood before the release; calling update() first would clear
    // it and lose the refresh.
    m_dragging = dragging;
    Q_EMIT draggingChanged();
    if (!m_dragging && m_armed) {
        // Let go past the threshold.
        setArmed(false);
        trigger();
        return;
    }
    update();
}

void PullToRefreshController::setThreshold(qreal threshold)
{
    // Refusing 0 and below keeps the divisor in progress() positive.
    if (qFuzzyCompare(threshold, m_threshold) || threshold <= 0)
        return;
    m_threshold = threshold;
    Q_EMIT thresholdChanged();
    // progress depends on the threshold too, but notifies through this signal.
    Q_EMIT pullDistanceChanged();
    update();
}

void PullToRefreshController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    if (!m_busy)
        setRefreshing(false);
}

void PullToRefreshController::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    update();
}

qreal PullToRefreshController::progress() const
{
    // With a threshold of 64, a pull of 32 gives 0.5 and one of 96 gives 1.
    return std::clamp<qreal>(m_pullDistance / m_threshold, 0, 1);
}

void PullToRefreshController::trigger()
{
    if (!m_enabled || m_refreshing)
        return;
    // Set before the signal, so a trigger() from within a handler returns at once.
    setRefreshing(true);
    Q_EMIT refreshRequested();
    // Nothing started (or it ended at once): nothing to wait for.
    if (!m_busy)
        setRefreshing(false);
}

void PullToRefreshController::update()
{
    // Armed while held past the threshold; pulling back below it disarms.
    setArmed(m_enabled && m_dragging && !m_refreshing && m_pullDistance >= m_threshold);
}

void PullToRefreshController::setArmed(bool armed)
{
    if (m_armed == armed)
        return;
    m_armed = armed;
    Q_EMIT armedChanged();
}

void PullToRefreshController::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
    update();
}

} // namespace morvi
