#pragma once

// When a paged list asks its owner for the next page; every paged list of the app uses it. It
// watches the list's view: once the end of the rows is in view (the last row came into view),
// the owner reported a further page and nothing loads, it asks. The rule is checked again each
// time one of these changes (a page landing, its token stored, the window growing), not only as
// rows are made, so a list whose rows do not fill the view keeps paging while a token remains.
//
// It asks at most once for the same number of rows: a page that added no row is asked for again
// only when the end comes into view anew, at the user's next scroll gesture, or when the list is
// shown again (a return to the screen, `rearm()`), never on every scroll step. A page that failed
// (`failed`) is asked for again only by the footer's Retry: no scroll re-sends it unseen. When it
// fails while the user looks at the list's end, the end (the footer with its error and Retry) is
// brought into view, since the error is taller than the spinner it replaces.
// A reset of the view's model (another sort, a new query, a reload) is a new list: the count it
// asked at is forgotten, so a first page as long as the last one still leads to the next.
//
//     NextPageTrigger {
//         view: list                                  // a Flickable: ListView, GridView, …
//         count: model.count
//         hasMore: model.hasMore
//         isLoading: model.isLoading || model.isLoadingMore
//         failed: model.hasFailedPage
//         onNextPageWanted: model.loadMore()
//     }

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi {

class NextPageTrigger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The list's Flickable.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    /// Qt.Horizontal for a strip that pages to the right.
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    /// Rows in the list's model now.
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    /// The owner has a next page to give (a token).
    Q_PROPERTY(bool hasMore READ hasMore WRITE setHasMore NOTIFY hasMoreChanged)
    /// A first or next page is on its way.
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)
    /// The owner's next page failed: nothing is asked until it is asked for again (Retry).
    Q_PROPERTY(bool failed READ failed WRITE setFailed NOTIFY failedChanged)
    /// How far (px) past the view's far edge the end may still lie, e.g. a spinner after the rows.
    Q_PROPERTY(qreal reach READ reach WRITE setReach NOTIFY reachChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    /// Everything the rule reads.
    struct State {
        int count = 0;
        bool hasMore = false;
        bool isLoading = false;
        bool endInView = false;
        /// The number of rows when it last asked, since it was last re-armed.
        std::optional<int> askedAtCount;
        /// The owner's next page failed (only its Retry asks again).
        bool failed = false;
    };
    /// The rule: rows to follow, a further page, nothing loading, no failed page, the end in
    /// view, and not already asked for this number of rows.
    static bool shouldAsk(const State& state);
    /// Whether the content's end lies within `reach` of the view's far edge (one axis).
    static bool endInView(qreal viewStart, qreal viewLength, qreal contentStart, qreal contentLength, qreal reach);

    explicit NextPageTrigger(QObject* parent = nullptr);

    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    int count() const { return m_count; }
    void setCount(int count);
    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore);
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    bool failed() const { return m_failed; }
    void setFailed(bool failed);
    qreal reach() const { return m_reach; }
    void setReach(qreal reach);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    /// Lets it ask again for the rows there are (the screen appeared again, a user's gesture).
    Q_INVOKABLE void rearm();

Q_SIGNALS:
    void viewChanged();
    void orientationChanged();
    void countChanged();
    void hasMoreChanged();
    void isLoadingChanged();
    void failedChanged();
    void reachChanged();
    void enabledChanged();
    /// Ask the owner for the next page now.
    void nextPageWanted();

private Q_SLOTS:
    void viewMoved() { schedule(); }
    /// A drag or flick began: one more try for the rows there are.
    void gestureStarted()
    {
        m_endWasInView = false;
        rearm();
    }
    /// Shown again (or hidden): a list shown anew may ask again.
    void visibilityChanged();
    /// The view was given another model: its resets are followed instead.
    void viewModelChanged();

private:
    /// Checks the rule once the current change has settled (rows being made, a token being
    /// stored), at most once per turn of the event loop.
    void schedule();
    void evaluate();
    bool viewEndInView() const;
    /// Scrolls the view to the end of its content.
    void showEnd();

    QPointer<QQuickItem> m_view;
    QList<QMetaObject::Connection> m_viewConnections;
    QMetaObject::Connection m_modelReset;
    Qt::Orientation m_orientation = Qt::Vertical;
    int m_count = 0;
    bool m_hasMore = false;
    bool m_isLoading = false;
    bool m_failed = false;
    /// Whether the end was in view when last looked at.
    bool m_endWasInView = false;
    /// The end is to be brought into view once the list has laid out its failed footer.
    bool m_revealEnd = false;
    qreal m_reach = 0;
    bool m_enabled = true;
    bool m_scheduled = false;
    std::optional<int> m_askedAtCount;
};

} // namespace morvi
