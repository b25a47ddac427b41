#pragma once

// The decisions of pull to refresh: a pull past the threshold arms it, letting go while armed
// asks for a refresh, and the indicator stays until the owner's load (its `busy` flag) has ended.
// The keyboard shortcut asks the same way. PullToRefresh.qml only feeds it the list's geometry.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class PullToRefreshController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// How far the list is pulled down past its top, in pixels (0 when not).
    Q_PROPERTY(qreal pullDistance READ pullDistance WRITE setPullDistance NOTIFY pullDistanceChanged)
    /// The user still holds the list.
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY draggingChanged)
    Q_PROPERTY(qreal threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    /// The owner's load is running (the flag the awaited load sets while it runs).
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    /// Letting go now refreshes.
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    /// A refresh was asked for and its load has not ended: the indicator shows.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    /// The pull as a share of the threshold, 0 to 1, for the indicator's growth.
    Q_PROPERTY(qreal progress READ progress NOTIFY pullDistanceChanged)

public:
    explicit PullToRefreshController(QObject* parent = nullptr);

    qreal pullDistance() const { return m_pullDistance; }
    void setPullDistance(qreal distance);
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);
    qreal threshold() const { return m_threshold; }
    void setThreshold(qreal threshold);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool armed() const { return m_armed; }
    bool refreshing() const { return m_refreshing; }
    qreal progress() const;

    /// Refreshes now (the keyboard shortcut); nothing while a refresh is held.
    Q_INVOKABLE void trigger();

Q_SIGNALS:
    void pullDistanceChanged();
    void draggingChanged();
    void thresholdChanged();
    void busyChanged();
    void enabledChanged();
    void armedChanged();
    void refreshingChanged();
    /// The owner starts its load here; a load that sets `busy` before returning holds the
    /// indicator until it clears it.
    void refreshRequested();

private:
    void update();
    void setArmed(bool armed);
    void setRefreshing(bool refreshing);

    qreal m_pullDistance = 0;
    bool m_dragging = false;
    qreal m_threshold = 64;
    bool m_busy = false;
    bool m_enabled = true;
    bool m_armed = false;
    bool m_refreshing = false;
};

} // namespace morvi
