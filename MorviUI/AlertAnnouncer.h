#pragma once

// Tells a screen reader that an alert just appeared, as the desktop's own alerts do: an item with
// the alert role that becomes visible is otherwise only shown, not spoken.
//
//     AlertAnnouncer { id: announcer; target: notice }
//     ... announcer.announce() once the notice's text is in place

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QAccessibleEvent;

namespace morvi {

class AlertAnnouncer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit AlertAnnouncer(QObject* parent = nullptr);

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);

    /// Sends the accessibility alert event for the target (nothing while no screen reader listens).
    Q_INVOKABLE void announce();

    /// Tests: where alert events go instead of the platform. Offscreen there is no platform
    /// accessibility, and Qt drops every event before any update handler could see it.
    using Sink = std::function<void(QAccessibleEvent&)>;
    static void setSinkForTesting(Sink sink);

Q_SIGNALS:
    void targetChanged();

private:
    QPointer<QQuickItem> m_target;
};

} // namespace morvi
