#pragma once

// The reader's bookmark folders for the library tab, 25 a page. Creating, renaming and deleting a
// folder change the list only once the service has accepted the call; a refused call changes and
// shows nothing. A reply to a load that a newer load (a refresh, another appearance) replaced is
// dropped.
//
// Folder names are the reader's own text: they are shown as they are, never looked up in the
// string catalogue.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Bookmarks.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace morvi {

class BookmarkServiceProtocol;

class LibraryViewModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell with the bookmark service")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY foldersNextTokenChanged)

public:
    static constexpr qint64 pageSize = 25;

    enum Role { FolderIdRole = Qt::UserRole + 1, NameRole, DisplayNameRole, IsDefaultRole };

    explicit LibraryViewModel(std::shared_ptr<BookmarkServiceProtocol> bookmarkService, QObject* parent = nullptr);
    ~LibraryViewModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BookmarkFolder>& folders() const { return m_folders; }
    int count() const { return int(m_folders.size()); }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<QString>& foldersNextToken() const { return m_foldersNextToken; }
    bool hasNextPage() const { return m_foldersNextToken.has_value(); }
    const std::shared_ptr<BookmarkServiceProtocol>& bookmarkService() const { return m_bookmarkService; }

    /// A folder name as the dialogs send it: spaces (every space separator) and tabs removed at
    /// both ends; line breaks are kept.
    Q_INVOKABLE static QString trimmedName(const QString& name);
    /// Whether "Create" may be pressed for this text.
    Q_INVOKABLE static bool canCreate(const QString& name) { return !trimmedName(name).isEmpty(); }

    // ---- operations ----
    QCoro::Task<void> load();
    QCoro::Task<void> loadMore();
    /// Empties the list, then loads the first page.
    QCoro::Task<void> reload();
    QCoro::Task<void> createFolder(QString name);
    QCoro::Task<void> renameFolder(QString folderId, QString name);
    QCoro::Task<void> deleteFolder(QString folderId);

    // ---- what the screen calls ----
    Q_INVOKABLE void appear();
    /// Pull to refresh and retry; `refreshFinished` follows when the first page is in or failed.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void rowShown(int row);
    /// The dialogs: trimmed here, and a blank name sends nothing.
    Q_INVOKABLE void submitCreate(const QString& name);
    Q_INVOKABLE void submitRename(const QString& folderId, const QString& name);
    Q_INVOKABLE void submitDelete(const QString& folderId);

Q_SIGNALS:
    void countChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void errorChanged();
    void foldersNextTokenChanged();
    void refreshFinished();

private:
    void replaceFolders(QList<BookmarkFolder> folders);
    void setLoading(bool loading);
    void setLoadingMore(bool loading);
    void setError(std::optional<QString> error);
    void setNextToken(std::optional<QString> token);

    std::shared_ptr<BookmarkServiceProtocol> m_bookmarkService;
    QList<BookmarkFolder> m_folders;
    bool m_isLoading = true; // the placeholders show before the first load starts
    bool m_isLoadingMore = false;
    std::optional<QString> m_error;
    std::optional<QString> m_foldersNextToken;

    Generation m_lifetime;
    Generation m_loads;     // the latest first-page load
    Generation m_nextPages; // the latest next-page load
};

} // namespace morvi
