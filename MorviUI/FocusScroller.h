#pragma once

// Keeps the focused control of a scrolling form inside its viewport. A field that gets focus
// below the window's edge (Tab, Enter moving to the next field, a screen reader's focus) would
// otherwise stay out of sight until the reader scrolls by hand:
//
//     Flickable {
//         id: form
//         FocusScroller { flickable: form }
//     }
//
// It follows the window's focus item; whenever that item lies inside the flickable's content
// (or the viewport shrinks under it) the content scrolls just far enough to show it.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class FocusScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    /// Room kept between the focused item and the viewport's edge.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit FocusScroller(QObject* parent = nullptr);

    QQuickItem* flickable() const { return m_flickable; }
    void setFlickable(QQuickItem* flickable);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);

    /// Where the content should start (the flickable's contentY) so that the span [top, bottom]
    /// of content coordinates shows in a viewport of `viewport` height starting at `contentY`,
    /// with `margin` to spare where there is room; the result stays within [minY, maxY]. A span
    /// already in view leaves contentY as it is; one taller than the viewport shows its top.
    static qreal contentYShowing(qreal contentY, qreal viewport, qreal minY, qreal maxY, qreal top, qreal bottom,
        qreal margin);

    /// Scrolls the focused item into view now, if it is inside the flickable.
    Q_INVOKABLE void showFocusItem();

Q_SIGNALS:
    void flickableChanged();
    void marginChanged();

private:
    void watchWindow();

    QPointer<QQuickItem> m_flickable;
    QMetaObject::Connection m_windowFocus;
    qreal m_margin = 16;
};

} // namespace morvi
