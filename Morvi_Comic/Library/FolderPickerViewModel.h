#pragma once

// The folders the "Move to Folder" picker offers: the first page of 25, fetched each time the
// picker is shown. A failed fetch leaves the list as it was (empty for a fresh picker).

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Bookmarks.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

namespace morvi {

class BookmarkServiceProtocol;

/// How a folder is titled in every list: the default folder by the translated "Default Folder",
/// every other one by its own name, verbatim.
QString folderDisplayName(const BookmarkFolder& folder);

class FolderPickerViewModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the bookmark service")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr qint64 pageSize = 25;
    enum Role { FolderIdRole = Qt::UserRole + 1, DisplayNameRole, IsDefaultRole };

    explicit FolderPickerViewModel(std::shared_ptr<BookmarkServiceProtocol> bookmarkService, QObject* parent = nullptr);
    ~FolderPickerViewModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BookmarkFolder>& folders() const { return m_folders; }
    int count() const { return int(m_folders.size()); }

    QCoro::Task<void> load();
    Q_INVOKABLE void appear();

Q_SIGNALS:
    void countChanged();

private:
    std::shared_ptr<BookmarkServiceProtocol> m_bookmarkService;
    QList<BookmarkFolder> m_folders;
    Generation m_loads;
};

} // namespace morvi
