/*
 * Keeps a paged list's row count, loading, further-page and error state, and turns it into a load
 * request when the last row appears. The setters store a changed value before they emit, so a
 * handler reads the new state; an equal value emits nothing. A request changes no state here:
 * until the owner sets loading, the last row appearing again asks again.
 */
#include "MorviUI/PaginatedListController.h"

namespace morvi {

PaginatedListController::PaginatedListController(QObject* parent)
    : QObject(parent)
{
}

bool PaginatedListController::shouldLoadMore(qsizetype rowIndex, qsizetype rowCount, bool hasMore, bool isLoading)
{
    // The first test matters for an empty list, where index -1 would otherwise match 0 - 1.
    return rowCount > 0 && rowIndex == rowCount - 1 && hasMore && !isLoading;
}

void PaginatedListController::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    Q_EMIT countChanged();
}

void PaginatedListController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT isLoadingChanged();
}

void PaginatedListController::setHasMore(bool hasMore)
{
    if (m_hasMore == hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT hasMoreChanged();
}

void PaginatedListController::setError(const QVariant& error)
{
    // QML's undefined arrives as an invalid variant and null as std::nullptr_t; both mean none.
    const QVariant normalised = error.typeId() == QMetaType::QString ? error : QVariant();
    // Validity is compared as well, so that going from no error to an empty message counts as a
    // change.
    if (m_error.isValid() == normalised.isValid() && m_error == normalised)
        return;
    m_error = normalised;
    Q_EMIT errorChanged();
}

bool PaginatedListController::showsError() const
{
    return m_error.isValid();
}

QString PaginatedListController::errorMessage() const
{
    return m_error.isValid() ? m_error.toString() : QString();
}

void PaginatedListController::rowAppeared(int index)
{
    if (shouldLoadMore(index, m_count, m_hasMore, m_loading))
        Q_EMIT loadMoreRequested();
}

} // namespace morvi
