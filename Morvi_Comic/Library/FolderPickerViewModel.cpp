/*
 * Loads one page of folders and serves it to a view as rows with an id, a title and a default
 * flag. Both appear() and the error's retry lead to load(), whose fetch either replaces all rows
 * or records why it failed. The loading flag and the error change together through setState(), so
 * the view hears of both by one signal.
 */
#include "FolderPickerViewModel.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"

#include <QCoreApplication>

namespace morvi {

QString folderDisplayName(const BookmarkFolder& folder)
{
    return folder.isDefault ? QCoreApplication::translate("Morvi", "Default Folder") : folder.name;
}

FolderPickerViewModel::FolderPickerViewModel(std::shared_ptr<BookmarkServiceProtocol> bookmarkService, QObject* parent)
    : QAbstractListModel(parent)
    , m_bookmarkService(std::move(bookmarkService))
{
}

FolderPickerViewModel::~FolderPickerViewModel() = default;

int FolderPickerViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_folders.size());
}

QVariant FolderPickerViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_folders.size())
        return {};
    const BookmarkFolder& folder = m_folders.at(index.row());
    switch (role) {
    case FolderIdRole: return folder.id;
    case DisplayNameRole: return folderDisplayName(folder);
    case IsDefaultRole: return folder.isDefault;
    default: return {};
    }
}

QHash<int, QByteArray> FolderPickerViewModel::roleNames() const
{
    return { { FolderIdRole, "folderId" }, { DisplayNameRole, "displayName" }, { IsDefaultRole, "isDefault" } };
}

QCoro::Task<void> FolderPickerViewModel::load()
{
    // Each load takes a new ticket; when the guard comes back empty, that load leaves the rows,
    // the flag and the error as they are.
    auto ticket = m_loads.next();
    setState(true, {});
    try {
        auto request = m_bookmarkService->listFolders(pageSize, std::nullopt);
        auto page = co_await guarded(ticket, std::move(request));
        if (!page)
            co_return;
        beginResetModel();
        m_folders = page->folders;
        endResetModel();
        Q_EMIT countChanged();
        setState(false, {});
    } catch (...) {
        setState(false, loadErrorText(std::current_exception()));
    }
}

void FolderPickerViewModel::setState(bool loading, ErrorText error)
{
    if (m_isLoading == loading && m_error == error)
        return;
    m_isLoading = loading;
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

void FolderPickerViewModel::appear()
{
    // The object goes in as a parameter because a coroutine's frame keeps its parameters, while a
    // capture would die with the lambda at the end of this statement.
    [](FolderPickerViewModel* self) -> QCoro::Task<void> { co_await self->load(); }(this);
}

} // namespace morvi
