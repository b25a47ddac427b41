/*
 * Lists one folder's bookmarks, or those of all folders, and carries out moves and removals on
 * them. Pages land in m_listed; showListed lays the kept and unsettled changes over a copy of it,
 * and syncRows turns the result into m_bookmarks and m_rows, from which data answers. A change
 * goes into the outbox, if one is set, before its request starts. One of unknown fate passes to
 * settleLater, whose checks read the list again through reloadForUnsettled and judge it with
 * holds. Coroutines that use members after waiting do so through guarded and a ticket of
 * m_lifetime.
 */
#include "FolderBookmarksViewModel.h"

#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Common/KeptWrites.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <utility>

namespace morvi {

namespace {

bool sameAd(const std::optional<Ad>& a, const std::optional<Ad>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Past the first check both are set or both are empty, so testing a alone makes reading b
    // valid too.
    return !a || (a->title == b->title && a->link == b->link && a->image == b->image);
}

// Creations count although this model makes only moves and deletions: one made elsewhere also
// calls for a reload once it leaves the outbox.
bool isBookmarkChange(const QString& operation)
{
    return operation == keptwrites::createBookmark || operation == keptwrites::moveBookmark
        || operation == keptwrites::deleteBookmark;
}

} // namespace

FolderBookmarksViewModel::FolderBookmarksViewModel(std::shared_ptr<BookmarkServiceProtocol> bookmarkService,
    std::optional<QString> folderId, std::shared_ptr<AdServiceProtocol> adService, QObject* parent)
    : QAbstractListModel(parent)
    , m_bookmarkService(std::move(bookmarkService))
    , m_folderId(std::move(folderId))
    , m_adService(std::move(adService))
{
}

FolderBookmarksViewModel::~FolderBookmarksViewModel() = default;

void FolderBookmarksViewModel::setOutbox(std::shared_ptr<Outbox> outbox)
{
    m_outbox = std::move(outbox);
    if (!m_outbox)
        return;
    connect(m_outbox.get(), &Outbox::changed, this, [this] { keptChanged(); });
    // Only the starting point for keptChanged is taken here and nothing is redrawn; these writes
    // appear with the next showListed.
    m_keptElsewhere = keptElsewhere();
}

Outbox::Kept FolderBookmarksViewModel::keep(const QString& operation, const QString& comicId, const QString& folderId)
{
    if (!m_outbox)
        return {};
    // If add emits changed before it returns, the new id is not in m_ownKept yet, and keptChanged
    // would take this change for one made elsewhere. The flag makes it look away until the id is
    // known.
    m_keeping = true;
    const Outbox::Kept kept = m_outbox->add({ operation, comicId, folderId, {}, {} });
    m_keeping = false;
    m_ownKept.insert(kept.id);
    return kept;
}

void FolderBookmarksViewModel::dropKept(const Outbox::Kept& kept)
{
    m_ownKept.remove(kept.id);
    if (m_outbox)
        m_outbox->remove(kept);
}

QList<Outbox::Write> FolderBookmarksViewModel::keptElsewhere() const
{
    if (!m_outbox)
        return {};
    return keptwrites::keptElsewhere(m_outbox->writes(), m_ownKept,
        [](const Outbox::Write& write) { return isBookmarkChange(write.operation); });
}

void FolderBookmarksViewModel::keptChanged()
{
    if (m_keeping)
        return;
    const QList<Outbox::Write> now = keptElsewhere();
    // Own writes are filtered out of both lists, so adding or dropping one normally leaves them
    // equal and ends here, without a redraw or reload.
    if (now == m_keptElsewhere)
        return;
    // Needs the previous list, so it has to come before the assignment below.
    const bool settled = keptwrites::anyLetGo(m_keptElsewhere, now);
    m_keptElsewhere = now;
    showListed();
    // One went: the list as the service holds it now.
    if (settled && m_showsContent)
        [](FolderBookmarksViewModel* self) -> QCoro::Task<void> { co_await self->refresh(); }(this);
}

int FolderBookmarksViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FolderBookmarksViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    if (role == KindRole)
        return row.isAd ? QStringLiteral("ad") : QStringLiteral("bookmark");
    if (role == PositionRole)
        return qint64(row.position);
    // An ad row carries the position of the bookmark it follows; without this return it would
    // answer with that bookmark's title and comic.
    if (row.isAd)
        return role == BookmarkIdRole ? QVariant(row.key) : QVariant();
    const Bookmark& bookmark = m_bookmarks.at(row.position);
    // The comic is read unchecked below because buildRows makes no row for a bookmark without one.
    switch (role) {
    case BookmarkIdRole: return bookmark.id;
    case ComicIdRole: return bookmark.comicId;
    case TitleRole: return bookmark.comic->title;
    case AuthorsRole: return bookmark.comic->authors.join(QStringLiteral(", "));
    case TagsRole: return QStringList(bookmark.comic->tags);
    case ThumbnailUrlRole: return bookmark.comic->thumbnailUrl;
    default: return {};
    }
}

QHash<int, QByteArray> FolderBookmarksViewModel::roleNames() const
{
    return {
        { KindRole, "kind" },
        { BookmarkIdRole, "bookmarkId" },
        { ComicIdRole, "comicId" },
        { TitleRole, "title" },
        { AuthorsRole, "authors" },
        { TagsRole, "tags" },
        { ThumbnailUrlRole, "thumbnailUrl" },
        { PositionRole, "position" },
    };
}

// Ad places are counted in loaded bookmarks, not rows. With 45 bookmarks, all with a comic, ads
// follow indexes 19 and 39 and so stand in rows 20 and 41. The ad's key is made from the bookmark
// it follows, which lets syncRows recognise the same ad row after a reload.
QList<FolderBookmarksViewModel::Row> FolderBookmarksViewModel::buildRows(const QList<Bookmark>& bookmarks) const
{
    QList<Row> rows;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        const Bookmark& bookmark = bookmarks.at(i);
        if (!bookmark.comic)
            continue;
        rows.append({ bookmark.id, i, false });
        if (m_ad && (i + 1) % adEvery == 0)
            rows.append({ QStringLiteral("ad:") + bookmark.id, i, true });
    }
    return rows;
}

QStringList FolderBookmarksViewModel::rowKeys() const
{
    QStringList keys;
    for (const Row& row : m_rows)
        keys.append(row.key);
    return keys;
}

// Works in three passes: remove what is gone, match what stays, insert what is new. Rows a b c d
// with target a c e d lose b, match target places 0, 1 and 3, and then gain e at row 2. The list
// comes by value, so a caller may pass m_bookmarks itself.
void FolderBookmarksViewModel::syncRows(QList<Bookmark> bookmarks)
{
    // A view may read any row while rows are announced, so every announcement is made while the
    // rows listed point into the list they were built from: removals before the new list comes
    // in, insertions after.
    const QList<Row> target = buildRows(bookmarks);
    // Serves twice: a missing key marks a row to remove, and a count above 1 forces the reset
    // further down.
    QHash<QString, qsizetype> targetCount;
    for (const Row& row : target)
        ++targetCount[row.key];

    // Rows that go, from the last so the earlier row numbers stay right.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (targetCount.contains(m_rows.at(i).key))
            continue;
        // Widens the removal to the whole run of neighbours that also go. If rows 2 and 3 of five
        // go, i is 3 and first becomes 2, and both leave in one announcement.
        qsizetype first = i;
        while (first > 0 && !targetCount.contains(m_rows.at(first - 1).key))
            --first;
        beginRemoveRows({}, int(first), int(i));
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        // The loop's own decrement then steps to the row just before the run.
        i = first;
    }

    // The rows that stay must come in the new order (keys repeat when the service lists a
    // bookmark twice, or the order may have changed): otherwise the rows are laid out anew.
    QList<qsizetype> matches; // in target, one for each row that stays
    matches.reserve(m_rows.size());
    qsizetype j = 0;
    for (const Row& row : m_rows) {
        // j only moves forward, so a row whose match lies further back is not found. Rows a b
        // against target b a match a at 1, run out of target for b, and end with one match for two
        // rows, which leads to the reset.
        while (j < target.size() && target.at(j).key != row.key)
            ++j;
        if (j == target.size())
            break;
        matches.append(j++);
    }
    if (matches.size() != m_rows.size()
        || std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Row& row) { return targetCount.value(row.key) > 1; })) {
        beginResetModel();
        m_bookmarks = std::move(bookmarks);
        m_rows = target;
        endResetModel();
        return;
    }

    // No announcement falls between taking the new list and correcting the positions, so no view
    // is told to read rows that still point into the old one.
    m_bookmarks = std::move(bookmarks);
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i] = target.at(matches.at(i)); // the same row; its position may have moved

    // Rows that come, first to last, a run of them in one announcement.
    for (qsizetype i = 0; i < target.size();) {
        // At the top of each turn the first i rows already equal the first i of target. A row that
        // differs starts a run of new ones, which ends at the next row that stays, or at the end
        // of target when no listed row is left.
        if (i < m_rows.size() && m_rows.at(i).key == target.at(i).key) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < target.size() && (i >= m_rows.size() || target.at(end).key != m_rows.at(i).key))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        // Blank rows make the room and are filled before endInsertRows, so the view is told of the
        // insertion only once they hold their keys and positions.
        m_rows.insert(i, end - i, Row {});
        std::copy(target.cbegin() + i, target.cbegin() + end, m_rows.begin() + i);
        endInsertRows();
        i = end;
    }
}

void FolderBookmarksViewModel::setBookmarks(QList<Bookmark> listed)
{
    m_listed = std::move(listed);
    showListed();
}

void FolderBookmarksViewModel::showListed()
{
    // The service's list, with every change still unsettled as the reader made it: a reload while
    // the service has not carried it out yet must not take it back on screen.
    // What an earlier run (or another screen) kept for a comic and has not sent yet: the last of
    // its changes is what the reader chose.
    QHash<QString, Outbox::Write> keptLast;
    // The writes come oldest first and insert replaces an earlier entry for the same comic, which
    // leaves the newest one.
    for (const Outbox::Write& write : std::as_const(m_keptElsewhere))
        keptLast.insert(write.subject, write);
    QList<Bookmark> shown;
    shown.reserve(m_listed.size());
    // A copy, so the folder written in below stays out of m_listed. holds reads m_listed to learn
    // whether the service has made a move, and an altered entry there would confirm the change by
    // itself.
    for (Bookmark bookmark : m_listed) {
        bool kept = true;
        if (const auto found = keptLast.constFind(bookmark.comicId); found != keptLast.cend()) {
            if (found->operation == keptwrites::deleteBookmark)
                kept = false;
            else if (!found->folderId.isEmpty() && m_folderId && *m_folderId != found->folderId)
                kept = false;
            else if (!found->folderId.isEmpty())
                bookmark.folderId = found->folderId;
        }
        // Applied after the writes kept elsewhere, so where both name a folder this list's own
        // change stands. In folder A's list a move to B hides the bookmark; in the list of all
        // folders it stays and shows B as its folder. A bookmark moved into this folder gets no
        // row until the service lists it.
        for (const UnsettledChange& change : std::as_const(m_unsettled)) {
            if (change.comicId != bookmark.comicId)
                continue;
            if (!change.toFolderId)
                kept = false;
            else if (m_folderId && *m_folderId != *change.toFolderId)
                kept = false;
            else
                bookmark.folderId = *change.toFolderId;
        }
        if (kept)
            shown.append(std::move(bookmark));
    }
    syncRows(std::move(shown));
    Q_EMIT bookmarksChanged();
}

void FolderBookmarksViewModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void FolderBookmarksViewModel::setAd(std::optional<Ad> ad)
{
    if (sameAd(m_ad, ad))
        return;
    const bool had = m_ad.has_value();
    // Set before syncRows runs, because buildRows looks at m_ad to decide whether there are ad
    // rows.
    m_ad = std::move(ad);
    if (had && m_ad) {
        // Another ad in the same places.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).isAd)
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    } else {
        // The bookmarks stay as they are; only the ad rows come or go.
        syncRows(m_bookmarks);
    }
    Q_EMIT adChanged();
}

QCoro::Task<void> FolderBookmarksViewModel::load()
{
    auto loading = loadFirstPage();
    co_await std::move(loading);
}

QCoro::Task<PageCursor::Outcome> FolderBookmarksViewModel::loadFirstPage()
{
    auto loading = m_pages.firstPage<BookmarksListData>(
        [this](std::optional<QString> token) {
            return m_bookmarkService->listBookmarks(m_folderId, pageSize, std::move(token));
        },
        [this] { setError(std::nullopt); },
        [this](BookmarksListData& page) {
            // The rows are in place before showsContentChanged is emitted, so whoever reacts to it
            // finds the first page already listed.
            setBookmarks(page.bookmarks);
            if (!m_showsContent) {
                m_showsContent = true;
                Q_EMIT showsContentChanged();
            }
        },
        [this](const std::exception_ptr& failure) {
            if (m_showsContent)
                m_actionError.set(loadErrorText(failure));
            else
                setError(QCoreApplication::translate("Morvi", "Failed to load bookmarks."));
        });
    const PageCursor::Outcome outcome = co_await std::move(loading);
    co_return outcome;
}

QCoro::Task<void> FolderBookmarksViewModel::loadMore()
{
    // A page whose bookmarks all lack a comic adds no row that could come into view and ask for
    // the next one; the cursor follows it at once.
    co_await m_pages.nextPage<BookmarksListData>(
        [this](std::optional<QString> token) {
            return m_bookmarkService->listBookmarks(m_folderId, pageSize, std::move(token));
        },
        {},
        [this](BookmarksListData& page) {
            bool addedRow = false;
            for (const Bookmark& bookmark : page.bookmarks)
                addedRow = addedRow || bookmark.comic.has_value();
            // Extends m_listed and not m_bookmarks, which lacks the bookmarks hidden by pending
            // changes; building on that one would lose them for good if a change turns out not to
            // have happened.
            QList<Bookmark> all = m_listed;
            all.append(page.bookmarks);
            setBookmarks(std::move(all));
            return addedRow;
        },
        {}); // nothing recorded: the next trigger asks for the same page
}

QCoro::Task<void> FolderBookmarksViewModel::refresh()
{
    auto loading = loadFirstPage();
    co_await std::move(loading);
}

QCoro::Task<void> FolderBookmarksViewModel::loadWithAd()
{
    auto ticket = m_lifetime.current();
    auto loading = load();
    // A page that fails is reported by loadFirstPage's own callback and not through this result,
    // so the ad is still asked for after it.
    auto loaded = co_await guarded(ticket, std::move(loading));
    if (!loaded || !m_adService)
        co_return;
    auto fetching = m_adService->fetchAd(adZone);
    auto ad = co_await guarded(ticket, std::move(fetching));
    if (!ad)
        co_return;
    setAd(*ad);
}

QCoro::Task<void> FolderBookmarksViewModel::moveBookmark(QString comicId, QString toFolderId)
{
    m_actionError.clear();
    auto ticket = m_lifetime.current();
    const Outbox::Kept kept = keep(keptwrites::moveBookmark, comicId, toFolderId);
    // C++ allows no co_await inside a catch block, so the failure is carried out of it and the
    // settling is awaited afterwards.
    std::exception_ptr failure;
    try {
        auto moving = m_bookmarkService->moveBookmark(comicId, toFolderId);
        auto request = keptwrites::leavingOutboxWhenAnswered(m_bookmarkService, std::move(moving), m_outbox, kept);
        auto done = co_await guarded(ticket, std::move(request));
        if (!done)
            co_return;
    } catch (const APIError&) {
        failure = std::current_exception();
    }
    // The request is over, so the id leaves the own set; for an unknown fate settleLater puts it
    // back before anything is redrawn.
    m_ownKept.remove(kept.id);
    if (failure) {
        // A definite refusal needs no undoing, since a move leaves the list alone until the
        // service accepts it.
        if (!isUnknownFate(failure)) {
            m_actionError.set(failure);
            co_return;
        }
        // Moved or not, the list shows where the service keeps it.
        auto settling = settleLater(UnsettledChange { comicId, toFolderId, failure, kept });
        co_await guarded(ticket, std::move(settling));
        co_return;
    }
    if (!m_folderId || *m_folderId == toFolderId)
        co_return; // still listed here
    QList<Bookmark> remaining;
    for (const Bookmark& bookmark : m_listed) {
        if (bookmark.comicId != comicId)
            remaining.append(bookmark);
    }
    // Equal sizes mean the bookmark was no longer listed, for instance after a reload during the
    // wait, and the rows need no new pass.
    if (remaining.size() != m_listed.size())
        setBookmarks(std::move(remaining));
}

QCoro::Task<void> FolderBookmarksViewModel::removeBookmark(QString comicId)
{
    auto ticket = m_lifetime.current();
    // Taken before the request, to tell afterwards whether the first page was loaded anew in the
    // meantime.
    const Ticket listAtStart = m_pages.firstPageTicket();

    struct Removed {
        Bookmark bookmark;
        std::optional<QString> after; // the bookmark it followed; none when it was first
        qsizetype position = 0;
    };
    QList<Removed> removed;
    QList<Bookmark> remaining;
    // Collects every entry of the comic, as the service may list one twice. For x b1 b2 y with
    // both b entries going, b1 remembers x and b2 remembers b1.
    for (qsizetype i = 0; i < m_listed.size(); ++i) {
        const Bookmark& bookmark = m_listed.at(i);
        if (bookmark.comicId == comicId) {
            removed.append({ bookmark, i > 0 ? std::optional(m_listed.at(i - 1).id) : std::nullopt, i });
        } else {
            remaining.append(bookmark);
        }
    }
    setBookmarks(std::move(remaining));

    m_actionError.clear();
    const Outbox::Kept kept = keep(keptwrites::deleteBookmark, comicId, {});
    std::exception_ptr failure;
    try {
        auto removing = m_bookmarkService->deleteBookmark(comicId);
        auto request = keptwrites::leavingOutboxWhenAnswered(m_bookmarkService, std::move(removing), m_outbox, kept);
        auto done = co_await guarded(ticket, std::move(request));
        if (!done)
            co_return;
        m_ownKept.remove(kept.id);
        co_return;
    } catch (const APIError&) {
        failure = std::current_exception();
    }
    m_ownKept.remove(kept.id);
    if (isUnknownFate(failure)) {
        // Perhaps removed after all: the service's list shows whether it is still kept, and only
        // then is the removal reported as failed.
        auto settling = settleLater(UnsettledChange { comicId, std::nullopt, failure, kept });
        co_await guarded(ticket, std::move(settling));
        co_return;
    }
    m_actionError.set(failure);
    // A reload since then shows the service's own list, which still holds the bookmark.
    if (!listAtStart.isCurrent())
        co_return;
    // Starts from the list as it is now, so pages that arrived during the wait are kept. The
    // entries go back in their old order: b1 is inserted after x first, and b2 then finds b1 to
    // follow.
    QList<Bookmark> restored = m_listed;
    for (const Removed& item : removed) {
        qsizetype at = -1;
        if (!item.after) {
            at = 0;
        } else {
            for (qsizetype i = 0; i < restored.size(); ++i) {
                if (restored.at(i).id == *item.after) {
                    at = i + 1;
                    break;
                }
            }
        }
        // The bookmark it followed has gone too, so its old index serves, held to the list's
        // length: position 5 in a list of 3 becomes 3.
        if (at < 0)
            at = std::min(item.position, restored.size());
        restored.insert(at, item.bookmark);
    }
    setBookmarks(std::move(restored));
}

QCoro::Task<void> FolderBookmarksViewModel::settleLater(UnsettledChange change)
{
    auto ticket = m_lifetime.current();
    // A number of its own for each change, so two changes to the same comic do not overwrite each
    // other.
    const quint64 id = ++m_lastUnsettled;
    // Stored before the checks are set up, because reloadForUnsettled reads m_unsettled to know
    // which bookmarks to look for.
    m_unsettled.insert(id, change);
    // Still this list's own while it asks: not shown a second time as kept elsewhere.
    m_ownKept.insert(change.kept.id);
    showListed(); // as the reader chose, until the service's list settles it
    auto adding = m_unconfirmed.add({ [this, change] { return holds(change); },
        [this, id](bool) {
            // Settled either way: from now on the screen shows the service's list as it is.
            const UnsettledChange settled = m_unsettled.take(id);
            // The change has to be out of m_unsettled by now, or it would be laid over the
            // service's list once more.
            showListed();
            dropKept(settled.kept);
        },
        change.failure });
    co_await guarded(ticket, std::move(adding));
}

// Judges by m_listed, so a missing bookmark means something only once reloadForUnsettled has read
// far enough. For a move from folder A to B, absence from A's list confirms it, while absence from
// the list of all folders does not.
bool FolderBookmarksViewModel::holds(const UnsettledChange& change) const
{
    const Bookmark* listed = bookmarkOf(change.comicId);
    if (!change.toFolderId)
        return listed == nullptr; // removed
    if (listed)
        return listed->folderId == *change.toFolderId;
    return m_folderId && *m_folderId != *change.toFolderId; // it left this folder
}

// The pointer leads into m_listed and is good only until that list changes, so it must not be held
// across a co_await.
const Bookmark* FolderBookmarksViewModel::bookmarkOf(const QString& comicId) const
{
    for (const Bookmark& bookmark : m_listed) {
        if (bookmark.comicId == comicId)
            return &bookmark;
    }
    return nullptr;
}

QCoro::Task<bool> FolderBookmarksViewModel::reloadForUnsettled()
{
    // A removal that took effect never satisfies this, so the loop below then reads to the last
    // page: with 45 bookmarks, the first page and two more.
    const auto allListed = [this] {
        return std::all_of(m_unsettled.cbegin(), m_unsettled.cend(),
            [this](const UnsettledChange& change) { return bookmarkOf(change.comicId) != nullptr; });
    };
    auto ticket = m_lifetime.current();
    auto loading = loadFirstPage();
    auto loaded = co_await guarded(ticket, std::move(loading));
    if (!loaded || *loaded != PageCursor::Outcome::Applied)
        co_return false;
    // A bookmark not listed once the pages end is not kept here.
    while (!allListed() && m_pages.hasMore()) {
        // A failed page leaves the token as it was. Without the comparison below, the loop would
        // go on asking for that same page.
        const std::optional<QString> token = m_pages.nextToken();
        auto paging = loadMore();
        auto paged = co_await guarded(ticket, std::move(paging));
        if (!paged || m_pages.nextToken() == token)
            co_return paged.has_value() && allListed();
    }
    co_return true;
}

QCoro::Task<void> FolderBookmarksViewModel::checkChanges()
{
    // The reading comes back to this model through reloadForUnsettled, which m_unconfirmed was
    // given at construction.
    co_await m_unconfirmed.checkNow();
}

void FolderBookmarksViewModel::appear()
{
    // The model is passed as an argument, not captured: arguments are copied into the coroutine's
    // frame, while captures would die with the temporary lambda at its first suspension. The same
    // holds for the other lambdas started this way.
    [](FolderBookmarksViewModel* self) -> QCoro::Task<void> { co_await self->loadWithAd(); }(this);
}

void FolderBookmarksViewModel::refreshNow()
{
    [](FolderBookmarksViewModel* self) -> QCoro::Task<void> {
        auto ticket = self->m_lifetime.current();
        // With a change of unknown fate, the list it needs settles it as well.
        auto refreshing = self->m_unconfirmed.isPending() ? self->checkChanges() : self->refresh();
        auto done = co_await guarded(ticket, std::move(refreshing));
        // The model may have gone during the wait, and emitting through self would then touch a
        // destroyed object.
        if (!done)
            co_return;
        Q_EMIT self->refreshFinished();
    }(this);
}

void FolderBookmarksViewModel::rowShown(int row)
{
    // Rows include the ads: with 20 bookmarks and an ad after the last, row 20 asks for more, not
    // row 19. The empty check matters because size() - 1 is then -1, which a row of -1 would
    // match.
    if (m_rows.isEmpty() || row != m_rows.size() - 1 || !m_pages.hasMore())
        return;
    [](FolderBookmarksViewModel* self) -> QCoro::Task<void> { co_await self->loadMore(); }(this);
}

void FolderBookmarksViewModel::submitMove(const QString& comicId, const QString& toFolderId)
{
    if (comicId.isEmpty() || toFolderId.isEmpty())
        return;
    // The ids are taken by value because the caller's strings, known here only by reference, may
    // be gone before the move is answered.
    [](FolderBookmarksViewModel* self, QString comicId, QString folderId) -> QCoro::Task<void> {
        co_await self->moveBookmark(std::move(comicId), std::move(folderId));
    }(this, comicId, toFolderId);
}

void FolderBookmarksViewModel::submitRemove(const QString& comicId)
{
    // An empty id names no comic, so nothing is kept in the outbox or sent.
    if (comicId.isEmpty())
        return;
    [](FolderBookmarksViewModel* self, QString comicId) -> QCoro::Task<void> {
        co_await self->removeBookmark(std::move(comicId));
    }(this, comicId);
}

} // namespace morvi
