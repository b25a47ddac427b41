/*
 * Holds the pages as a flat list and decides from their ids alone how a new list reaches the
 * views. setPages() classifies the list with changeBetween(), then swaps the records in place,
 * passes the new tail to append() or resets the model. append() can also be called directly and
 * compares no ids, so its caller must leave out pages already held.
 */
#include "Morvi_Comic/Reader/ReaderPagesModel.h"

namespace morvi {

ReaderPagesModel::ReaderPagesModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

ReaderPagesModel::Change ReaderPagesModel::changeBetween(const QStringList& shownIds, const QStringList& newIds)
{
    if (newIds == shownIds)
        return Change::Unchanged;
    // From [a, b], the list [a, b, c] is an append, while [a] or [b, a, c] is a rebuild; an empty
    // model takes any pages as an append. The size test comes first because std::equal would
    // otherwise read past the end of a shorter newIds.
    if (newIds.size() >= shownIds.size() && std::equal(shownIds.begin(), shownIds.end(), newIds.begin()))
        return Change::Append;
    return Change::Rebuild;
}

QStringList ReaderPagesModel::ids() const
{
    QStringList result;
    result.reserve(m_pages.size());
    for (const ComicPage& page : m_pages)
        result.append(page.id);
    return result;
}

ReaderPagesModel::Change ReaderPagesModel::setPages(QList<ComicPage> pages)
{
    QStringList newIds;
    newIds.reserve(pages.size());
    for (const ComicPage& page : pages)
        newIds.append(page.id);

    const Change change = changeBetween(ids(), newIds);
    switch (change) {
    case Change::Unchanged:
        // A row is identified by its page id alone: same ids, same rows, whatever else changed.
        m_pages = std::move(pages);
        break;
    case Change::Append:
        // Only the tail is handed on: with 10 pages held and 15 given, the last 5. The rows
        // already shown keep their old records.
        append(pages.mid(m_pages.size()));
        break;
    case Change::Rebuild: {
        // Compared before the move below replaces m_pages and empties the argument.
        const bool countMoves = pages.size() != m_pages.size();
        beginResetModel();
        m_pages = std::move(pages);
        endResetModel();
        if (countMoves)
            Q_EMIT countChanged();
        break;
    }
    }
    return change;
}

void ReaderPagesModel::append(const QList<ComicPage>& pages)
{
    // An empty range would have its last row before its first, which beginInsertRows does not
    // accept.
    if (pages.isEmpty())
        return;
    const int first = int(m_pages.size());
    // Both ends are inclusive: 5 pages added to 10 become rows 10 to 14.
    beginInsertRows({}, first, first + int(pages.size()) - 1);
    m_pages.append(pages);
    endInsertRows();
    Q_EMIT countChanged();
}

int ReaderPagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant ReaderPagesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ComicPage& page = m_pages.at(index.row());
    switch (role) {
    case PageIdRole:
        return page.id;
    case MediaUrlRole:
        return page.mediaUrl;
    case PageWidthRole:
        return page.width ? qreal(*page.width) : qreal(-1);
    case PageHeightRole:
        return page.height ? qreal(*page.height) : qreal(-1);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReaderPagesModel::roleNames() const
{
    return {
        { PageIdRole, "pageId" },
        { MediaUrlRole, "mediaUrl" },
        { PageWidthRole, "pageWidth" },
        { PageHeightRole, "pageHeight" },
    };
}

} // namespace morvi
