#pragma once

// The decisions behind PaginatedList: which footers show, and the load-more rule for one row
// coming into view. The list asks for its next page through NextPageTrigger, which also asks
// when a page lands while the end is still in view; it only lays rows and footers out.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class PaginatedListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// Rows in the list now.
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    /// A page request is under way; the owner keeps this true for as long as it runs.
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)
    /// The service reported a further page.
    Q_PROPERTY(bool hasMore READ hasMore WRITE setHasMore NOTIFY hasMoreChanged)
    /// The last failed request's message: any text (even an empty one) is an error; null or
    /// undefined is none.
    Q_PROPERTY(QVariant error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(bool showsError READ showsError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)

public:
    explicit PaginatedListController(QObject* parent = nullptr);

    /// The load-more rule: only the last row, only while there is more and nothing is loading.
    static bool shouldLoadMore(qsizetype rowIndex, qsizetype rowCount, bool hasMore, bool isLoading);

    int count() const { return m_count; }
    void setCount(int count);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore);
    QVariant error() const { return m_error; }
    void setError(const QVariant& error);
    bool showsError() const;
    QString errorMessage() const;

    /// A row was made because it came into view; asks for the next page when the rule says so.
    Q_INVOKABLE void rowAppeared(int index);

Q_SIGNALS:
    void countChanged();
    void isLoadingChanged();
    void hasMoreChanged();
    void errorChanged();
    void loadMoreRequested();

private:
    int m_count = 0;
    bool m_loading = false;
    bool m_hasMore = false;
    QVariant m_error;
};

} // namespace morvi
