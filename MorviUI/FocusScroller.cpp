/*
 * Scrolls a flickable so that the window's focused item is visible. Focus changes in the window
 * and height changes of the flickable both lead to showFocusItem(), which maps the item into
 * content coordinates, lets contentYShowing() work out the position and writes it back only if it
 * differs. The focus connection is remade whenever the flickable or its window changes.
 */
#include "MorviUI/FocusScroller.h"

#include <QQuickWindow>

#include <algorithm>

namespace morvi {

FocusScroller::FocusScroller(QObject* parent)
    : QObject(parent)
{
}

void FocusScroller::setFlickable(QQuickItem* flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable)
        disconnect(m_flickable, nullptr, this, nullptr);
    m_flickable = flickable;
    if (m_flickable) {
        connect(m_flickable, &QQuickItem::windowChanged, this, &FocusScroller::watchWindow);
        // A viewport that shrinks (a smaller window) must not hide the field being typed in.
        connect(m_flickable, &QQuickItem::heightChanged, this, &FocusScroller::showFocusItem);
    }
    // Also run for a null flickable, to drop the old window's connection; a flickable not yet in a
    // window is picked up by windowChanged.
    watchWindow();
    Q_EMIT flickableChanged();
}

void FocusScroller::setMargin(qreal margin)
{
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    Q_EMIT marginChanged();
}

void FocusScroller::watchWindow()
{
    disconnect(m_windowFocus);
    QQuickWindow* window = m_flickable ? m_flickable->window() : nullptr;
    if (window)
        m_windowFocus = connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusScroller::showFocusItem);
}

qreal FocusScroller::contentYShowing(qreal contentY, qreal viewport, qreal minY, qreal maxY, qreal top, qreal bottom,
    qreal margin)
{
    // Content shorter than the viewport puts maxY below minY, and std::clamp is undefined for
    // reversed bounds. Content of 300 in a viewport of 500 gives -200, raised here to 0.
    maxY = std::max(minY, maxY);
    // Room to spare only when the span and both margins fit.
    const qreal room = bottom - top + 2 * margin <= viewport ? margin : 0;
    qreal wanted = contentY;
    // A span too tall or starting too high is aligned by its top, one ending too low by its
    // bottom. With contentY 0, viewport 500 and margin 16, a span from 600 to 640 gives 640 + 16 -
    // 500 = 156.
    if (bottom - top > viewport || top - room < contentY)
        wanted = top - room;
    else if (bottom + room > contentY + viewport)
        wanted = bottom + room - viewport;
    return std::clamp(wanted, minY, maxY);
}

void FocusScroller::showFocusItem()
{
    if (!m_flickable || !m_flickable->window())
        return;
    QQuickItem* focused = m_flickable->window()->activeFocusItem();
    auto* content = m_flickable->property("contentItem").value<QQuickItem*>();
    if (!focused || !content || focused == content)
        return;
    bool inside = false;
    // Focus elsewhere in the window must not move this form, so only descendants of the content
    // item go on.
    for (QQuickItem* up = focused->parentItem(); up; up = up->parentItem()) {
        if (up == content) {
            inside = true;
            break;
        }
    }
    if (!inside)
        return;
    const QRectF span = focused->mapRectToItem(content, QRectF(0, 0, focused->width(), focused->height()));
    const qreal viewport = m_flickable->height();
    const qreal contentY = m_flickable->property("contentY").toReal();
    const qreal originY = m_flickable->property("originY").toReal();
    const qreal topMargin = m_flickable->property("topMargin").toReal();
    const qreal bottomMargin = m_flickable->property("bottomMargin").toReal();
    const qreal contentHeight = m_flickable->property("contentHeight").toReal();
    const qreal minY = originY - topMargin;
    const qreal maxY = originY + contentHeight + bottomMargin - viewport;
    // The content item sits at -contentY, so content coordinates are contentY-based.
    const qreal wanted = contentYShowing(contentY, viewport, minY, maxY, span.top(), span.bottom(), m_margin);
    // qFuzzyCompare is relative and fails against zero, a common contentY, hence the 1 added to
    // both sides.
    if (!qFuzzyCompare(wanted + 1, contentY + 1))
        m_flickable->setProperty("contentY", wanted);
}

} // namespace morvi
