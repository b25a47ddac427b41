/*
 * Lists bookmark folders page by page and creates, renames and deletes them, also when the
 * service's answer gets lost. m_folders holds what the service reported; open changes lie in
 * m_unsettled and, for those found only in the outbox, in m_keptElsewhere, and data() lays them
 * over the rows. A change is kept first, then sent. It is then applied to m_folders when
 * confirmed, dropped with an error when refused, or handed to settleLater() when its fate is
 * unknown, to be judged by holds() against the listed folders.
 */
#include "LibraryViewModel.h"

#include "FolderOutbox.h"
#include "FolderPickerViewModel.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace morvi {

namespace {

// Unicode space separators such as U+00A0 and U+3000 count as well; a line feed is a control
// character and is not trimmed.
bool isNameSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

LibraryViewModel::LibraryViewModel(std::shared_ptr<BookmarkServiceProtocol> bookmarkService, QObject* parent)
    : QAbstractListModel(parent)
    , m_bookmarkService(std::move(bookmarkService))
{
}

LibraryViewModel::~LibraryViewModel() = default;

void LibraryViewModel::setOutbox(std::shared_ptr<Outbox> outbox)
{
    m_outbox = std::move(outbox);
    if (!m_outbox)
        return;
    connect(m_outbox.get(), &Outbox::changed, this, [this](const QString& subject) {
        if (subject == folderoutbox::subject)
            keptChanged();
    });
    // Read without a dataChanged, so this belongs before the first load; LibraryScreens calls it
    // right after construction.
    m_keptElsewhere = keptElsewhere();
}

// Collects the folder writes in the outbox that this object is not tracking itself, matched by
// outbox id; without that filter its own changes would be counted twice. The outbox's order is
// kept, and unsettledChangeOf() relies on it.
QList<LibraryViewModel::UnsettledChange> LibraryViewModel::keptElsewhere() const
{
    QList<UnsettledChange> changes;
    if (!m_outbox)
        return changes;
    QSet<QString> own;
    for (const UnsettledChange& change : m_unsettled)
        own.insert(change.kept.id);
    for (const Outbox::Write& write : m_outbox->writesFor(folderoutbox::subject)) {
        if (own.contains(write.id))
            continue;
        UnsettledChange change;
        change.kind = write.operation == folderoutbox::createFolder ? UnsettledChange::Kind::Create
            : write.operation == folderoutbox::renameFolder         ? UnsettledChange::Kind::Rename
                                                                    : UnsettledChange::Kind::Delete;
        change.folderId = write.folderId;
        change.name = write.text;
        change.kept = { m_outbox->account(), write.id };
        changes.append(std::move(change));
    }
    return changes;
}

void LibraryViewModel::keptChanged()
{
    // keepUnsettled() sets this flag around add(): a signal during that call would come before the
    // new change is in m_unsettled, and the change would be taken for one from elsewhere.
    if (m_keeping)
        return;
    const QList<UnsettledChange> now = keptElsewhere();
    const auto idsOf = [](const QList<UnsettledChange>& changes) {
        QStringList ids;
        for (const UnsettledChange& change : changes)
            ids.append(change.kept.id);
        return ids;
    };
    // Comparing ids shows whether a write came or went. Dropping one of this object's own changes
    // ends here without a reload, since its id was not in m_keptElsewhere.
    if (idsOf(now) == idsOf(m_keptElsewhere))
        return;
    m_keptElsewhere = now;
    showUnsettledChanges();
    // One settled: the folders as the service holds them now.
    if (m_showsContent)
        (void)reload();
}

// Cuts spaces at both ends and keeps inner ones: two spaces, "My list" and a tab make 10
// characters, begin stops at 2 and end at 9, leaving the 7 between. A name of spaces alone gives
// an empty string, which the submit methods ignore.
QString LibraryViewModel::trimmedName(const QString& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isNameSpace(name.at(begin)))
        ++begin;
    while (end > begin && isNameSpace(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

int LibraryViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_folders.size());
}

QVariant LibraryViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_folders.size())
        return {};
    const BookmarkFolder& folder = m_folders.at(index.row());
    // The new name is laid over the row and not written to m_folders, because holds() compares
    // m_folders with the wanted name and would otherwise confirm a rename at once. For a folder
    // renamed and then deleted, the newest change is the delete, so the row shows its listed name
    // with pending and chosenGone both true.
    const UnsettledChange* change = unsettledChangeOf(folder.id);
    const bool renamed = change && change->kind == UnsettledChange::Kind::Rename;
    switch (role) {
    case FolderIdRole: return folder.id;
    case NameRole: return renamed ? change->name : folder.name;
    case DisplayNameRole: return renamed ? change->name : folderDisplayName(folder);
    case IsDefaultRole: return folder.isDefault;
    case PendingRole: return change != nullptr;
    case ChosenGoneRole: return change && change->kind == UnsettledChange::Kind::Delete;
    default: return {};
    }
}

QHash<int, QByteArray> LibraryViewModel::roleNames() const
{
    return { { FolderIdRole, "folderId" }, { NameRole, "name" }, { DisplayNameRole, "displayName" },
        { IsDefaultRole, "isDefault" }, { PendingRole, "pending" }, { ChosenGoneRole, "chosenGone" } };
}

void LibraryViewModel::replaceFolders(QList<BookmarkFolder> folders)
{
    // An equal list causes no reset, which would cost views their scroll position.
    if (folders == m_folders)
        return;
    beginResetModel();
    m_folders = std::move(folders);
    endResetModel();
    Q_EMIT countChanged();
}

void LibraryViewModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

QCoro::Task<void> LibraryViewModel::load()
{
    auto loading = loadFirstPage();
    co_await std::move(loading);
}

// Serves load(), reload() and reloadUntil(). A new first page replaces the whole list, so rows of
// later pages are gone until loadMore() fetches them again.
QCoro::Task<PageCursor::Outcome> LibraryViewModel::loadFirstPage()
{
    auto loading = m_pages.firstPage<FoldersListData>(
        [this](std::optional<QString> token) { return m_bookmarkService->listFolders(pageSize, std::move(token)); },
        [this] { setError(std::nullopt); },
        [this](FoldersListData& page) {
            replaceFolders(page.folders);
            if (!m_showsContent) {
                m_showsContent = true;
                Q_EMIT showsContentChanged();
            }
        },
        [this](const std::exception_ptr& failure) {
            // With folders on screen they stay, and the failure is reported as an action's; before
            // the first success it becomes the list's own error.
            if (m_showsContent)
                m_actionError.set(loadErrorText(failure));
            else
                setError(QCoreApplication::translate("Morvi", "Failed to load folders."));
        });
    const PageCursor::Outcome outcome = co_await std::move(loading);
    co_return outcome;
}

QCoro::Task<void> LibraryViewModel::loadMore()
{
    co_await m_pages.nextPage<FoldersListData>(
        [this](std::optional<QString> token) { return m_bookmarkService->listFolders(pageSize, std::move(token)); },
        {},
        [this](FoldersListData& page) {
            // Both ends of the range are inclusive: 50 rows and a page of 20 give rows 50 to 69.
            // An empty page is skipped, as its last row would come before its first.
            if (!page.folders.isEmpty()) {
                beginInsertRows({}, int(m_folders.size()), int(m_folders.size() + page.folders.size() - 1));
                m_folders.append(page.folders);
                endInsertRows();
                Q_EMIT countChanged();
            }
            return true; // one page a trigger: every folder is a row
        },
        {}); // nothing recorded: the next trigger asks for the same page
}

QCoro::Task<void> LibraryViewModel::reload()
{
    auto loading = loadFirstPage();
    co_await std::move(loading);
}

// Ignores case, so "action" finds "Action". The pointer leads into m_folders and holds only until
// that list changes, so it must not be kept across a co_await.
const BookmarkFolder* LibraryViewModel::folderNamed(const QString& name) const
{
    for (const BookmarkFolder& folder : m_folders) {
        if (!folder.isDefault && folder.name.compare(name, Qt::CaseInsensitive) == 0)
            return &folder;
    }
    return nullptr;
}

const BookmarkFolder* LibraryViewModel::folderWithId(const QString& folderId) const
{
    for (const BookmarkFolder& folder : m_folders) {
        if (folder.id == folderId)
            return &folder;
    }
    return nullptr;
}

// True means that shows() is satisfied or that the list was read to its end, so a folder still not
// listed is known to be absent. False means the listing allows no such conclusion.
QCoro::Task<bool> LibraryViewModel::reloadUntil(std::function<bool()> shows)
{
    auto ticket = m_lifetime.current();
    auto loading = loadFirstPage();
    auto loaded = co_await guarded(ticket, std::move(loading));
    if (!loaded || *loaded != PageCursor::Outcome::Applied)
        co_return false;
    while (!shows() && m_pages.hasMore()) {
        const std::optional<QString> token = m_pages.nextToken();
        auto paging = loadMore();
        auto paged = co_await guarded(ticket, std::move(paging));
        // An unchanged token means loadMore() brought no further page, so the loop ends instead of
        // asking for the same one endlessly.
        if (!paged || m_pages.nextToken() == token)
            co_return paged.has_value() && shows();
    }
    co_return true;
}

QCoro::Task<void> LibraryViewModel::createFolder(QString name)
{
    m_actionError.clear();
    auto ticket = m_lifetime.current();
    // A name already listed that the service calls taken is the reader's duplicate, not a lost
    // reply of their own.
    const bool nameListed = folderNamed(name) != nullptr;
    // Kept before it is sent (a made folder has no row to mark meanwhile).
    const quint64 id = keepUnsettled(UnsettledChange { UnsettledChange::Kind::Create, {}, name, nameListed, {}, {} },
        folderoutbox::createFolder);
    // The failure is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and settling has to be awaited.
    std::exception_ptr failure;
    try {
        auto request = m_bookmarkService->createFolder(name);
        auto folder = co_await guarded(ticket, std::move(request));
        if (!folder)
            co_return;
        // The folder joins at the end, as row 20 after rows 0 to 19. folderCreated comes last,
        // when the row exists and the change is no longer open.
        const int row = int(m_folders.size());
        beginInsertRows({}, row, row);
        m_folders.append(*folder);
        endInsertRows();
        Q_EMIT countChanged();
        dropUnsettled(id);
        Q_EMIT folderCreated(row);
        co_return;
    } catch (const APIError&) {
        failure = std::current_exception();
    }
    if (!isUnknownFate(failure)) {
        dropUnsettled(id);
        m_actionError.set(failure);
        co_return;
    }
    // The folder may have been made: the service's list shows it, once.
    auto settling = settleLater(id, failure);
    co_await guarded(ticket, std::move(settling));
}

QCoro::Task<void> LibraryViewModel::renameFolder(QString folderId, QString name)
{
    m_actionError.clear();
    auto ticket = m_lifetime.current();
    // The row shows the new name, marked pending, from the moment it is sent: the answer may take
    // the request's whole time limit.
    const quint64 id = keepUnsettled(UnsettledChange { UnsettledChange::Kind::Rename, folderId, name, false, {}, {} },
        folderoutbox::renameFolder);
    std::exception_ptr failure;
    try {
        auto request = m_bookmarkService->renameFolder(folderId, name);
        auto done = co_await guarded(ticket, std::move(request));
        if (!done)
            co_return;
    } catch (const APIError&) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!isUnknownFate(failure)) {
            dropUnsettled(id);
            m_actionError.set(failure);
            co_return;
        }
        auto settling = settleLater(id, failure);
        co_await guarded(ticket, std::move(settling));
        co_return;
    }
    // The confirmed name is written before the change is dropped, so the row does not fall back to
    // the old one; dropUnsettled() then emits the dataChanged that covers this write.
    for (qsizetype row = 0; row < m_folders.size(); ++row) {
        if (m_folders.at(row).id == folderId)
            m_folders[row].name = name;
    }
    dropUnsettled(id);
}

// The row stays, marked through ChosenGoneRole, until the service confirms. A refusal therefore
// has no row to put back: dropping the change removes the mark.
QCoro::Task<void> LibraryViewModel::deleteFolder(QString folderId)
{
    m_actionError.clear();
    auto ticket = m_lifetime.current();
    const quint64 id = keepUnsettled(UnsettledChange { UnsettledChange::Kind::Delete, folderId, {}, false, {}, {} },
        folderoutbox::deleteFolder);
    std::exception_ptr failure;
    try {
        auto request = m_bookmarkService->deleteFolder(folderId);
        auto done = co_await guarded(ticket, std::move(request));
        if (!done)
            co_return;
    } catch (const APIError&) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!isUnknownFate(failure)) {
            dropUnsettled(id);
            m_actionError.set(failure);
            co_return;
        }
        auto settling = settleLater(id, failure);
        co_await guarded(ticket, std::move(settling));
        co_return;
    }
    // Goes backwards so that a removal does not shift rows still to be visited. The change is
    // dropped afterwards, or the row would briefly show unmarked.
    for (qsizetype row = m_folders.size() - 1; row >= 0; --row) {
        if (m_folders.at(row).id != folderId)
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_folders.removeAt(row);
        endRemoveRows();
    }
    Q_EMIT countChanged();
    dropUnsettled(id);
}

// Records a change in the outbox, if there is one, and then in m_unsettled. The returned id grows
// with each change, so the highest is the newest; it is separate from the outbox's id, which goes
// into change.kept.
quint64 LibraryViewModel::keepUnsettled(UnsettledChange change, const QString& operation)
{
    if (m_outbox) {
        m_keeping = true;
        change.kept = m_outbox->add({ operation, folderoutbox::subject, change.folderId, change.name, {} });
        m_keeping = false;
    }
    const quint64 id = ++m_lastUnsettled;
    m_unsettled.insert(id, std::move(change));
    showUnsettledChanges();
    return id;
}

// Ends a change whatever its result: the rows lose its mark, and it is removed from the outbox so
// that sendKept() does not find it later.
void LibraryViewModel::dropUnsettled(quint64 id)
{
    const UnsettledChange change = m_unsettled.take(id);
    showUnsettledChanges();
    if (m_outbox)
        m_outbox->remove(change.kept);
}

QCoro::Task<void> LibraryViewModel::settleLater(quint64 id, std::exception_ptr failure)
{
    auto ticket = m_lifetime.current();
    m_unsettled[id].failure = failure;
    // The lambdas hold their own copy because dropUnsettled() takes the entry out of m_unsettled,
    // and the callback still reads the change after that.
    const UnsettledChange change = m_unsettled.value(id);
    auto adding = m_unconfirmed.add({ [this, change] { return holds(change); },
        [this, id, change](bool held) {
            // If "Action" was listed and creating "action" got no clear answer, holds() finds the
            // old folder and reports true. That proves nothing, so nameListed turns the result
            // into the duplicate-name error.
            dropUnsettled(id);
            // A folder made under a name that was listed already: the service's 409 said so.
            if (held && change.kind == UnsettledChange::Kind::Create && change.nameListed)
                m_actionError.set(ErrorText(QT_TRANSLATE_NOOP("Morvi", "A folder with this name already exists.")));
        },
        change.failure });
    co_await guarded(ticket, std::move(adding));
}

// Changes made through this object take precedence over those found in the outbox, and among them
// the highest id wins. Creates are skipped, having no folder id. The pointer is good only until
// m_unsettled or m_keptElsewhere changes.
const LibraryViewModel::UnsettledChange* LibraryViewModel::unsettledChangeOf(const QString& folderId) const
{
    const UnsettledChange* newest = nullptr;
    quint64 newestId = 0;
    for (auto it = m_unsettled.cbegin(); it != m_unsettled.cend(); ++it) {
        if (it.value().kind != UnsettledChange::Kind::Create && it.value().folderId == folderId && it.key() > newestId) {
            newest = &it.value();
            newestId = it.key();
        }
    }
    if (newest)
        return newest;
    // An earlier run's change not sent yet; the newest of them.
    for (const UnsettledChange& kept : m_keptElsewhere) {
        // No early exit: the writes run from oldest to newest, so the last match is the one
        // wanted.
        if (kept.kind != UnsettledChange::Kind::Create && kept.folderId == folderId)
            newest = &kept;
    }
    return newest;
}

// Covers all rows and just the roles that data() derives from a change. Without rows there is no
// valid index to emit.
void LibraryViewModel::showUnsettledChanges()
{
    if (!m_folders.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_folders.size()) - 1), { NameRole, DisplayNameRole, PendingRole, ChosenGoneRole });
}

// Asks whether enough is listed to judge the change, not whether it took effect. A rename is
// decided as soon as its folder's page is read; a delete that worked never finds its folder, so
// paging runs to the end to prove it gone.
bool LibraryViewModel::listsSubject(const UnsettledChange& change) const
{
    return change.kind == UnsettledChange::Kind::Create ? folderNamed(change.name) != nullptr
                                                        : folderWithId(change.folderId) != nullptr;
}

// Tells from the listed folders whether the change took effect. For a delete the evidence is
// absence, which means something only once readFolders() has paged far enough.
bool LibraryViewModel::holds(const UnsettledChange& change) const
{
    switch (change.kind) {
    case UnsettledChange::Kind::Create:
        return folderNamed(change.name) != nullptr;
    case UnsettledChange::Kind::Rename: {
        const BookmarkFolder* folder = folderWithId(change.folderId);
        return folder && folder->name == change.name;
    }
    case UnsettledChange::Kind::Delete:
        return folderWithId(change.folderId) == nullptr;
    }
    return false;
}

QCoro::Task<bool> LibraryViewModel::readFolders()
{
    auto ticket = m_lifetime.current();
    // Page on until every change's folder is listed, or the folders end: a folder not listed
    // then is not there.
    auto reloading = reloadUntil([this] {
        // One read serves all open changes. With none open, all_of is true for the empty range and
        // the first page is enough.
        return std::all_of(m_unsettled.cbegin(), m_unsettled.cend(),
            [this](const UnsettledChange& change) { return listsSubject(change); });
    });
    auto reloaded = co_await guarded(ticket, std::move(reloading));
    co_return reloaded && *reloaded;
}

QCoro::Task<void> LibraryViewModel::checkChanges()
{
    co_await m_unconfirmed.checkNow();
}

void LibraryViewModel::appear()
{
    [](LibraryViewModel* self) -> QCoro::Task<void> { co_await self->load(); }(this);
}

void LibraryViewModel::refresh()
{
    [](LibraryViewModel* self) -> QCoro::Task<void> {
        auto ticket = self->m_lifetime.current();
        // With a change of unknown fate, the folders it needs settle it as well.
        auto reloading = self->m_unconfirmed.isPending() ? self->checkChanges() : self->reload();
        auto done = co_await guarded(ticket, std::move(reloading));
        if (!done)
            co_return;
        Q_EMIT self->refreshFinished();
    }(this);
}

void LibraryViewModel::rowShown(int row)
{
    if (m_folders.isEmpty() || row != m_folders.size() - 1 || !m_pages.hasMore())
        return;
    [](LibraryViewModel* self) -> QCoro::Task<void> { co_await self->loadMore(); }(this);
}

void LibraryViewModel::submitCreate(const QString& name)
{
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty())
        return;
    // The name is a by-value parameter, so it lives in the coroutine's frame after this function
    // has returned.
    [](LibraryViewModel* self, QString name) -> QCoro::Task<void> { co_await self->createFolder(std::move(name)); }(this, trimmed);
}

void LibraryViewModel::submitRename(const QString& folderId, const QString& name)
{
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty() || folderId.isEmpty())
        return;
    [](LibraryViewModel* self, QString id, QString name) -> QCoro::Task<void> {
        co_await self->renameFolder(std::move(id), std::move(name));
    }(this, folderId, trimmed);
}

void LibraryViewModel::submitDelete(const QString& folderId)
{
    if (folderId.isEmpty())
        return;
    [](LibraryViewModel* self, QString id) -> QCoro::Task<void> { co_await self->deleteFolder(std::move(id)); }(this, folderId);
}

} // namespace morvi
