/*
 * Holds the rows and section states of the home feed and turns changes to them into the smallest
 * model signals it can. The list models compare new content with what they hold, then update in
 * place, remove rows or reset, because a reset makes a view lose its place. Comic rows carry a
 * source id built by transitionEntries from rail, comic id and occurrence, which setComics also
 * uses to tell whether rows still match. HomeSection pairs one such model with a loading, loaded
 * or error state.
 */
#include "Morvi_Comic/Home/HomeModels.h"

#include <QStringList>

#include <limits>

namespace morvi {

QString railRawValue(HomeComicRail rail)
{
    switch (rail) {
    case HomeComicRail::forYou:
        return QStringLiteral("forYou");
    case HomeComicRail::latestUpdates:
        return QStringLiteral("latestUpdates");
    case HomeComicRail::rankings:
        return QStringLiteral("rankings");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a rail added without its text.
    return {};
}

QString HomeComicTransitionSourceID::text() const
{
    // The second card of comic "abc" in the rankings gives "rankings:abc:1".
    return railRawValue(rail) + QLatin1Char(':') + comicID + QLatin1Char(':') + QString::number(occurrence);
}

QList<HomeComicTransitionEntry> transitionEntries(const QList<Comic>& comics, QHash<QString, int>& counts,
    HomeComicRail rail)
{
    QList<HomeComicTransitionEntry> entries;
    entries.reserve(comics.size());
    for (const Comic& comic : comics) {
        // An unseen id is inserted with 0, and the reference lets the count grow after use: ids a,
        // b, a get occurrences 0, 0, 1. A counts hash reused from another list would shift these
        // numbers and so change the source ids.
        int& seen = counts[comic.id];
        entries.append({ comic, { rail, comic.id, seen } });
        ++seen;
    }
    return entries;
}

double continueReadingFraction(qint64 pageIndex, qint64 totalPages)
{
    if (totalPages < 1)
        return 0;
    // The index counts from 0, so index 4 of 10 pages gives 0.5. Adding in double avoids integer
    // overflow at the largest index; a negative index ends at 0 below.
    const double ratio = (double(pageIndex) + 1.0) / double(totalPages);
    if (ratio <= 0)
        return 0;
    return ratio > 1 ? 1 : ratio;
}

qint64 continueReadingPageNumber(qint64 pageIndex)
{
    // Index 0 is shown as page 1; the largest qint64 is returned unchanged because adding 1 would
    // overflow.
    return pageIndex == std::numeric_limits<qint64>::max() ? pageIndex : pageIndex + 1;
}

// ---- HomeComicListModel ----

HomeComicListModel::HomeComicListModel(HomeComicRail rail, QObject* parent)
    : QAbstractListModel(parent)
    , m_rail(rail)
{
}

int HomeComicListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant HomeComicListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const HomeComicTransitionEntry& entry = m_entries.at(index.row());
    const Comic& comic = entry.comic;
    switch (role) {
    case ComicIdRole:
        return comic.id;
    case TitleRole:
        return comic.title;
    case AuthorsRole:
        return QStringList(comic.authors);
    case AuthorsTextRole:
        return QStringList(comic.authors).join(QStringLiteral(", "));
    case ThumbnailUrlRole:
        return comic.thumbnailUrl;
    case CategoriesRole:
        return QStringList(comic.categories);
    case TagsRole:
        return QStringList(comic.tags);
    case RankRole:
        // The rank is the row's place, counted from 1, and not a value of the comic, so it is
        // right only while the rows are in ranking order.
        return index.row() + 1;
    case SourceIdRole:
        return entry.sourceID.text();
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeComicListModel::roleNames() const
{
    return {
        { ComicIdRole, "comicId" },
        { TitleRole, "title" },
        { AuthorsRole, "authors" },
        { AuthorsTextRole, "authorsText" },
        { ThumbnailUrlRole, "thumbnailUrl" },
        { CategoriesRole, "categories" },
        { TagsRole, "tags" },
        { RankRole, "rank" },
        { SourceIdRole, "sourceId" },
    };
}

QList<Comic> HomeComicListModel::comics() const
{
    QList<Comic> list;
    list.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        list.append(entry.comic);
    return list;
}

void HomeComicListModel::setComics(const QList<Comic>& comics)
{
    // Counting starts afresh on each call, so the same list always yields the same source ids and
    // can compare equal to the stored entries.
    QHash<QString, int> counts;
    QList<HomeComicTransitionEntry> entries = transitionEntries(comics, counts, m_rail);
    if (entries == m_entries)
        return;
    // Rows match when the same comic ids stand in the same order. The size test comes first and
    // stops the loop, so neither list is read past its end.
    bool sameRows = entries.size() == m_entries.size();
    for (qsizetype i = 0; sameRows && i < entries.size(); ++i)
        sameRows = entries.at(i).sourceID == m_entries.at(i).sourceID;
    if (sameRows) {
        // The same comics with new counters or texts: rows change in place, the rail stays put.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i) == m_entries.at(i))
                continue;
            // Stored before the signal, since views read data() in response. With no roles named,
            // dataChanged covers all of them.
            m_entries[i] = entries.at(i);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // Worked out before the move below, which leaves entries without its old content.
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = std::move(entries);
    // Raised inside the reset, so whoever reacts to its end already reads the new count.
    ++m_resets;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

// ---- ContinueReadingModel ----

ContinueReadingModel::ContinueReadingModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ContinueReadingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ContinueReadingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ReadingHistoryItem& item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole:
        return item.id();
    case ComicIdRole:
        return item.comicId;
    case EpisodeIdRole:
        return item.episodeId;
    case EpisodeOrderRole:
        return item.episodeOrder;
    case PageNumberRole:
        return continueReadingPageNumber(item.pageIndex);
    case TotalPagesRole:
        return item.totalPages;
    case TitleRole:
        // An entry without its comic still has a row, with empty title and thumbnail.
        return item.comic ? item.comic->title : QString();
    case ThumbnailUrlRole:
        return item.comic ? item.comic->thumbnailUrl : QString();
    case FractionRole:
        return continueReadingFraction(item.pageIndex, item.totalPages);
    default:
        return {};
    }
}

QHash<int, QByteArray> ContinueReadingModel::roleNames() const
{
    return {
        { ItemIdRole, "itemId" },
        { ComicIdRole, "comicId" },
        { EpisodeIdRole, "episodeId" },
        { EpisodeOrderRole, "episodeOrder" },
        { PageNumberRole, "pageNumber" },
        { TotalPagesRole, "totalPages" },
        { TitleRole, "title" },
        { ThumbnailUrlRole, "thumbnailUrl" },
        { FractionRole, "fraction" },
    };
}

// Picks between row removal and a reset. Removal applies only when the new list is the old one
// with entries left out, the rest equal and in the same order; anything else that differs, such as
// a moved, added or edited entry, resets the model.
void ContinueReadingModel::setItems(const QList<ReadingHistoryItem>& items)
{
    if (items == m_items)
        return;
    // Entries only taken out (a deletion): the rows go, the others keep their place on screen.
    if (items.size() < m_items.size()) {
        // Walks the old rows once, matching each new item in turn. Old A B C D with new A C D
        // keeps 0, 2 and 3 and uses up all the new items, so only row 1 goes. An empty new list
        // matches at once, and every row is removed.
        QList<qsizetype> kept;
        qsizetype next = 0;
        for (qsizetype i = 0; i < m_items.size() && next < items.size(); ++i) {
            if (m_items.at(i) == items.at(next)) {
                kept.append(i);
                ++next;
            }
        }
        if (next == items.size()) {
            // Goes from the end so that a removal does not shift the indexes still to be visited,
            // which kept refers to. Each row has its own begin and end pair, as the kept rows may
            // lie between the removed ones.
            for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
                if (kept.contains(i))
                    continue;
                beginRemoveRows({}, int(i), int(i));
                m_items.removeAt(i);
                endRemoveRows();
            }
            Q_EMIT countChanged();
            return;
        }
    }
    const bool countChanges = items.size() != m_items.size();
    // The begin call has to come before the assignment, so views drop their old rows while the
    // model still matches them.
    beginResetModel();
    m_items = items;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

// ---- HomeSection ----

HomeSection::HomeSection(QAbstractListModel* model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    // errorMessage builds its text when read, so after a language change QML must be told to read
    // it again. Passing this as context ends the connection with the section.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        if (m_error)
            Q_EMIT errorMessageChanged();
    });
}

void HomeSection::setState(State state, ErrorText error)
{
    // Both comparisons come before the assignments, and both fields are stored before either
    // signal, so a stateChanged handler already reads the matching error. Calling without an error
    // clears the previous message.
    const bool errorChanges = error != m_error;
    const bool stateChanges = state != m_state;
    m_state = state;
    m_error = std::move(error);
    if (stateChanges)
        Q_EMIT stateChanged();
    if (errorChanges)
        Q_EMIT errorMessageChanged();
}

} // namespace morvi
