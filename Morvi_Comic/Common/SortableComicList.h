#pragma once

// A paged list of comics that the reader orders from a menu: the four orders the menu offers, the
// menu's entries, the choice (which empties the list and loads the first page again) and the
// comic's fields for QML. The comic lists and a category's comics are this list, each with its
// own page fetch; ComicSortMenuButton is its menu.

#include "MorviKit/Records/Comics.h"
#include "Morvi_Comic/Common/PagedListModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace morvi {

// moc is shown the untemplated base: PagedListModel<Comic> adds no meta-object of its own, and QML's
// type registrar cannot name a template, so without it qmllint and qmlcachegen would not see the
// paged list's properties (count, isLoading, hasMore...) on this type. The name has its namespace:
// the registrar does not resolve a base class name inside one.
#ifdef Q_MOC_RUN
class SortableComicList : public morvi::PagedListModelBase {
#else
class SortableComicList : public PagedListModel<Comic> {
#endif
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("each area makes its own kinds of comic list")
    /// [{ label, checked }] in menu order.
    Q_PROPERTY(QVariantList sortOptions READ sortOptions NOTIFY sortChanged)
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY sortChanged)

public:
    enum ComicRole {
        ComicIdRole = FirstItemRole + 1,
        TitleRole,
        AuthorsTextRole,
        ThumbnailUrlRole,
        CategoriesRole,
        TagsRole,
        /// First role number free for a list's own roles.
        FirstListRole,
    };

    /// The orders the menu offers, in menu order; a list starts in the first.
    static const QList<ComicSort>& sortChoices();

    ComicSort currentSort() const { return m_sort; }
    QVariantList sortOptions() const;
    int sortIndex() const { return int(sortChoices().indexOf(m_sort)); }

    /// A menu choice: the order is set (even when unchanged) and the first page reloads, rows cleared.
    QCoro::Task<void> chooseSort(ComicSort sort);
    /// A menu choice by its place in the menu; outside it, nothing happens.
    Q_INVOKABLE void setSortIndex(int index);

Q_SIGNALS:
    void sortChanged();

protected:
    explicit SortableComicList(qint64 pageSize, QObject* parent = nullptr);

    QVariant itemData(const Comic& comic, int role) const override;
    QHash<int, QByteArray> itemRoleNames() const override;

private:
    ComicSort m_sort = sortChoices().constFirst();
};

} // namespace morvi
