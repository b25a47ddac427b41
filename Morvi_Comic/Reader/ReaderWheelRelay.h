#pragma once

// The wheel for a reader inside the reader's cover. Qt 6.4 hands a wheel event that the window
// receives to no item of a modal popup (the cover is one): neither the strip's Flickable nor a
// MouseArea in it ever sees a turn. This watches the window the target is shown in and passes on
// each turn over the target, in the target's coordinates, taking it from the window.
//
// Given a Flickable to scroll, it scrolls it itself, as any list takes the wheel: a notch moves
// the platform's wheel scroll lines, a touchpad the pixels it reports, within the content's
// ends. A turn with Ctrl held (the zoom) still goes out as `turned`. Scrolling here rather than
// in a handler in QML spares every wheel event a trip through the script engine, and a touchpad
// sends one a frame.
//
// Space and Shift+Space page the reader whenever the keys are anywhere in it (`pageKey`), never
// reaching the control that holds the focus: a reader who tabbed onto a link or a button in the
// pages still reads on with Space, as Page Down does, and opens nothing by it.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQuickWindow;

namespace morvi {

class ReaderWheelRelay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    /// False: turns go where Qt sends them (a sheet over the reader scrolls by its own).
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    /// The Flickable the wheel scrolls; none: every turn goes out as `turned`.
    Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    /// The pixels one notch moves a view: the platform's wheel scroll lines, as Qt's own views
    /// count a line. Read when a turn comes, so a change of the platform's setting holds at once.
    Q_PROPERTY(qreal notchPixels READ notchPixels)

public:
    explicit ReaderWheelRelay(QObject* parent = nullptr);
    ~ReaderWheelRelay() override;

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QQuickItem* flickable() const { return m_flickable; }
    void setFlickable(QQuickItem* flickable);
    qreal notchPixels() const;

Q_SIGNALS:
    void targetChanged();
    void enabledChanged();
    void flickableChanged();
    /// A turn over the target at `position` (its coordinates): an angle in eighths of a degree
    /// (120 a notch), the pixels a touchpad gives (none for a notched wheel), the modifiers held.
    void turned(QPointF position, QPoint angleDelta, QPoint pixelDelta, int modifiers);
    /// Space (`back` false) or Shift+Space while the focus is in the target.
    void pageKey(bool back);
    /// A turn scrolled the flickable: a move of the reader's own.
    void scrolled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void scroll(QPoint angleDelta, QPoint pixelDelta);
    bool takePageKey(QKeyEvent* key);

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_flickable;
    bool m_enabled = true;
};

} // namespace morvi
