/*
 * Keeps a paged list of comics in one of four sort orders and gives QML the sort menu and the
 * comic fields. A menu pick enters as an index in setSortIndex, becomes a ComicSort through
 * sortChoices, and goes on to chooseSort, which stores it before reloading the first page. The
 * order of sortChoices ties the labels, the checked entry and the index together.
 */
#include "Morvi_Comic/Common/SortableComicList.h"

#include <QCoreApplication>

namespace morvi {

namespace {

// A failed reload is already folded into the list's state.
QCoro::Task<void> detach(QCoro::Task<void> task)
{
    try {
        // The parameter lives in this coroutine's frame, so the task is owned until it ends even
        // though the caller keeps nothing.
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

const QList<ComicSort>& SortableComicList::sortChoices()
{
    static const QList<ComicSort> choices { ComicSort::updated, ComicSort::mostRead, ComicSort::mostBookmarked,
        ComicSort::mostLiked };
    return choices;
}

SortableComicList::SortableComicList(qint64 pageSize, QObject* parent)
    : PagedListModel<Comic>(pageSize, {}, parent)
{
}

QVariantList SortableComicList::sortOptions() const
{
    // Labels pair with sortChoices by position: a sort added there needs its label at the same
    // place here, since the loop below indexes this array by choice.
    static const char* const labels[] = {
        QT_TRANSLATE_NOOP("Morvi", "Latest"),
        QT_TRANSLATE_NOOP("Morvi", "Most Read"),
        QT_TRANSLATE_NOOP("Morvi", "Most Bookmarked"),
        QT_TRANSLATE_NOOP("Morvi", "Most Liked"),
    };
    static_assert(std::size(labels) == 4);
    QVariantList out;
    for (int i = 0; i < sortChoices().size(); ++i) {
        out.append(QVariantMap {
            { QStringLiteral("label"), QCoreApplication::translate("Morvi", labels[i]) },
            { QStringLiteral("checked"), sortChoices().at(i) == m_sort },
        });
    }
    return out;
}

QCoro::Task<void> SortableComicList::chooseSort(ComicSort sort)
{
    if (m_sort != sort) {
        m_sort = sort;
        Q_EMIT sortChanged();
    }
    // Outside the if, so picking the current order again still reloads.
    co_await reloadFirstPage();
}

void SortableComicList::setSortIndex(int index)
{
    if (index < 0 || index >= sortChoices().size())
        return;
    detach(chooseSort(sortChoices().at(index)));
}

QVariant SortableComicList::itemData(const Comic& comic, int role) const
{
    switch (role) {
    case ComicIdRole: return comic.id;
    case TitleRole: return comic.title;
    case AuthorsTextRole: return QStringList(comic.authors).join(QStringLiteral(", "));
    case ThumbnailUrlRole: return comic.thumbnailUrl;
    case CategoriesRole: return QStringList(comic.categories);
    case TagsRole: return QStringList(comic.tags);
    default: return PagedListModel<Comic>::itemData(comic, role);
    }
}

QHash<int, QByteArray> SortableComicList::itemRoleNames() const
{
    // Starts from the base's names; returning only the new ones would hide the paged list's own
    // roles from QML.
    auto names = PagedListModel<Comic>::itemRoleNames();
    names.insert({
        { ComicIdRole, "comicId" },
        { TitleRole, "title" },
        { AuthorsTextRole, "authorsText" },
        { ThumbnailUrlRole, "thumbnailUrl" },
        { CategoriesRole, "categories" },
        { TagsRole, "tags" },
    });
    return names;
}

} // namespace morvi
