#include "MorviUI/NextPageTrigger.h"

#include <QAbstractItemModel>

namespace morvi {

bool NextPageTrigger::shouldAsk(const State& state)
{
    return state.count > 0 && state.hasMore && !state.isLoading && !state.failed && state.endInView
        && state.askedAtCount != state.count;
}

bool NextPageTrigger::endInView(qreal viewStart, qreal viewLength, qreal contentStart, qreal contentLength, qreal reach)
{
    // Half a pixel of slack for fractional positions at the very end.
    const qreal contentEnd = contentStart + std::max<qreal>(contentLength, 0);
    return contentEnd - (viewStart + viewLength) <= reach + 0.5;
}

NextPageTrigger::NextPageTrigger(QObject* parent)
    : QObject(parent)
{
}

void NextPageTrigger::setView(QQuickItem* view)
{
    if (m_view == view)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_viewConnections))
        disconnect(connection);
    m_viewConnections.clear();
    m_view = view;
    if (view) {
        // A Flickable's geometry, whichever axis the list pages along.
        for (const char* signal : { SIGNAL(contentXChanged()), SIGNAL(contentYChanged()), SIGNAL(contentWidthChanged()),
                 SIGNAL(contentHeightChanged()), SIGNAL(originXChanged()), SIGNAL(originYChanged()) }) {
            m_viewConnections.append(connect(view, signal, this, SLOT(viewMoved())));
        }
        m_viewConnections.append(connect(view, &QQuickItem::widthChanged, this, &NextPageTrigger::schedule));
        m_viewConnections.append(connect(view, &QQuickItem::heightChanged, this, &NextPageTrigger::schedule));
        m_viewConnections.append(connect(view, &QQuickItem::visibleChanged, this, &NextPageTrigger::visibilityChanged));
        m_viewConnections.append(connect(view, SIGNAL(movementStarted()), this, SLOT(gestureStarted())));
        if (view->metaObject()->indexOfSignal("modelChanged()") >= 0)
            m_viewConnections.append(connect(view, SIGNAL(modelChanged()), this, SLOT(viewModelChanged())));
    }
    viewModelChanged();
    Q_EMIT viewChanged();
    schedule();
}

void NextPageTrigger::setOrientation(Qt::Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    Q_EMIT orientationChanged();
    schedule();
}

void NextPageTrigger::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    Q_EMIT countChanged();
    schedule();
}

void NextPageTrigger::setHasMore(bool hasMore)
{
    if (m_hasMore == hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT hasMoreChanged();
    schedule();
}

void NextPageTrigger::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
    schedule();
}

void NextPageTrigger::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    // The user was looking at the end (the spinner) when the page failed: the error and Retry
    // that replace the spinner are brought into view rather than left below the fold.
    m_revealEnd = failed && m_endWasInView;
    Q_EMIT failedChanged();
    schedule();
}

void NextPageTrigger::setReach(qreal reach)
{
    if (qFuzzyCompare(m_reach, reach))
        return;
    m_reach = reach;
    Q_EMIT reachChanged();
    schedule();
}

void NextPageTrigger::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    schedule();
}

void NextPageTrigger::rearm()
{
    m_askedAtCount.reset();
    schedule();
}

void NextPageTrigger::visibilityChanged()
{
    if (m_view && m_view->isVisible())
        rearm();
}

void NextPageTrigger::viewModelChanged()
{
    disconnect(m_modelReset);
    const auto* model = m_view ? qobject_cast<const QAbstractItemModel*>(m_view->property("model").value<QObject*>())
                               : nullptr;
    if (model)
        m_modelReset = connect(model, &QAbstractItemModel::modelReset, this, &NextPageTrigger::rearm);
}

void NextPageTrigger::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_scheduled = false;
        evaluate();
    }, Qt::QueuedConnection);
}

bool NextPageTrigger::viewEndInView() const
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const qreal viewStart = m_view->property(horizontal ? "contentX" : "contentY").toReal();
    const qreal viewLength = horizontal ? m_view->width() : m_view->height();
    const qreal contentStart = m_view->property(horizontal ? "originX" : "originY").toReal();
    // A Flickable without a content size set (-1) is as long as its view.
    qreal contentLength = m_view->property(horizontal ? "contentWidth" : "contentHeight").toReal();
    if (contentLength < 0)
        contentLength = viewLength;
    return endInView(viewStart, viewLength, contentStart, contentLength, m_reach);
}

void NextPageTrigger::showEnd()
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const qreal viewLength = horizontal ? m_view->width() : m_view->height();
    const qreal contentStart = m_view->property(horizontal ? "originX" : "originY").toReal();
    const qreal contentLength = m_view->property(horizontal ? "contentWidth" : "contentHeight").toReal();
    if (contentLength <= viewLength)
        return;
    m_view->setProperty(horizontal ? "contentX" : "contentY", contentStart + contentLength - viewLength);
}

void NextPageTrigger::evaluate()
{
    if (!m_view || !m_enabled)
        return;
    // A list view lays out model changes once per frame; the end is read after this change's.
    if (m_view->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(m_view, "forceLayout");
    if (m_revealEnd && m_view->isVisible()) {
        m_revealEnd = false;
        showEnd();
    }
    const bool inView = m_view->isVisible() && viewEndInView();
    // While a page is on its way its spinner lengthens the list: the end the user looked at
    // when it was asked for counts until they move away themselves.
    if (!m_isLoading)
        m_endWasInView = inView;
    if (!inView) {
        // The end left the view: coming into view again asks again. Not while a page is on its
        // way: that page answers this scroll, and if it fails the error footer stays until the
        // next scroll, rather than the list asking again the moment the failure lands.
        if (!m_isLoading)
            m_askedAtCount.reset();
        return;
    }
    const State state { m_count, m_hasMore, m_isLoading, inView, m_askedAtCount, m_failed };
    if (!shouldAsk(state))
        return;
    m_askedAtCount = m_count;
    Q_EMIT nextPageWanted();
}

} // namespace morvi
