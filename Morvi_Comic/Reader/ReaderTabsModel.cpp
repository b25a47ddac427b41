/*
 * Lays the pages model out as pager tabs, with up to three extra tabs derived from flags. No tab
 * is stored: rowCount() and data() compute everything from the flags and the live page count. The
 * model's begin and end calls must therefore enclose the moment a flag or the page list changes.
 * Insertions and resets of the pages model are passed on through its signals, with rows shifted by
 * one when there is a start ad.
 */
#include "Morvi_Comic/Reader/ReaderTabsModel.h"

namespace morvi {

ReaderTabsModel::ReaderTabsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ReaderTabsModel::setPages(ReaderPagesModel* pages)
{
    if (m_pages == pages)
        return;
    beginResetModel();
    if (m_pages)
        disconnect(m_pages, nullptr, this, nullptr);
    m_pages = pages;
    if (m_pages) {
        // Evaluated at each insertion rather than once here, since the start ad may come or go
        // after the connection is made.
        const auto offset = [this] { return m_hasStartAd ? 1 : 0; };
        connect(m_pages, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, offset](const QModelIndex&, int first, int last) {
                // Announced while the pages model still has its old rows, because pageCount()
                // grows as soon as they are in. With a start ad, pages 10 to 14 become tabs 11 to
                // 15.
                beginInsertRows({}, first + offset(), last + offset());
            });
        connect(m_pages, &QAbstractItemModel::rowsInserted, this, [this] {
            endInsertRows();
            Q_EMIT countChanged();
        });
        connect(m_pages, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(m_pages, &QAbstractItemModel::modelReset, this, [this] {
            endResetModel();
            Q_EMIT countChanged();
        });
    }
    endResetModel();
    Q_EMIT pagesChanged();
    Q_EMIT countChanged();
}

// Resets with nothing in between: its caller has already changed the flag, and views read every
// tab again.
void ReaderTabsModel::rebuild()
{
    beginResetModel();
    endResetModel();
    Q_EMIT countChanged();
}

void ReaderTabsModel::setHasStartAd(bool has)
{
    if (m_hasStartAd == has)
        return;
    m_hasStartAd = has;
    rebuild();
    Q_EMIT hasStartAdChanged();
}

void ReaderTabsModel::setHasEndAd(bool has)
{
    if (m_hasEndAd == has)
        return;
    // The last tab: inserted or removed alone, so the pager stays where it is.
    const int row = rowCount() - (has ? 0 : 1);
    if (has) {
        beginInsertRows({}, row, row);
        // Changed between begin and end, as rowCount() counts the ad from this flag.
        m_hasEndAd = has;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_hasEndAd = has;
        endRemoveRows();
    }
    Q_EMIT countChanged();
    Q_EMIT hasEndAdChanged();
}

void ReaderTabsModel::setHasMoreTab(bool has)
{
    if (m_hasMoreTab == has)
        return;
    // Right after the last page and before any end ad, the same row for adding and removing. A
    // start ad and 20 pages put it at row 21, moving an end ad from 21 to 22.
    const int row = (m_hasStartAd ? 1 : 0) + pageCount();
    if (has) {
        beginInsertRows({}, row, row);
        m_hasMoreTab = has;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_hasMoreTab = has;
        endRemoveRows();
    }
    Q_EMIT countChanged();
    Q_EMIT hasMoreTabChanged();
}

int ReaderTabsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : pageCount() + (m_hasStartAd ? 1 : 0) + (m_hasMoreTab ? 1 : 0) + (m_hasEndAd ? 1 : 0);
}

QVariant ReaderTabsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The start ad comes out as -1, and the tabs after the pages as pageCount() or more.
    const int page = index.row() - (m_hasStartAd ? 1 : 0);
    const bool isPage = page >= 0 && page < pageCount();
    if (role == KindRole) {
        if (isPage)
            return QStringLiteral("page");
        if (page < 0)
            return QStringLiteral("startAd");
        // With both trailing tabs, the one at pageCount() is "more" and the next is "endAd";
        // without a "more" tab the end ad itself sits at pageCount().
        return m_hasMoreTab && page == pageCount() ? QStringLiteral("more") : QStringLiteral("endAd");
    }
    if (role == PageIndexRole)
        return isPage ? page : -1;
    // Past this point m_pages is set, since a page tab needs a page count above zero.
    if (!isPage)
        return {};
    const QModelIndex source = m_pages->index(page);
    // Roles are translated one by one because the two enums number them differently: PageIdRole is
    // Qt::UserRole + 3 here and Qt::UserRole + 1 in ReaderPagesModel.
    switch (role) {
    case PageIdRole:
        return source.data(ReaderPagesModel::PageIdRole);
    case MediaUrlRole:
        return source.data(ReaderPagesModel::MediaUrlRole);
    case PageWidthRole:
        return source.data(ReaderPagesModel::PageWidthRole);
    case PageHeightRole:
        return source.data(ReaderPagesModel::PageHeightRole);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReaderTabsModel::roleNames() const
{
    return {
        { KindRole, "kind" },
        { PageIndexRole, "pageIndex" },
        { PageIdRole, "pageId" },
        { MediaUrlRole, "mediaUrl" },
        { PageWidthRole, "pageWidth" },
        { PageHeightRole, "pageHeight" },
    };
}

} // namespace morvi
