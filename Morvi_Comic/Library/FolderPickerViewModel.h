#pragma once

// The folders the "Move to Folder" picker offers: the first page of 25, fetched each time the
// picker is shown. A failed fetch keeps the folders shown and says why with Retry (never an empty
// picker with only "Cancel").

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Bookmarks.h"
#include "Morvi_Comic/Common/ErrorText.h"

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
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    /// Why the last fetch failed, in the app's language; "" after one that did not.
    Q_PROPERTY(QString error READ errorMessage NOTIFY stateChanged)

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

    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_error.text(); }

    QCoro::Task<void> load();
    Q_INVOKABLE void appear();
    /// The error's Retry.
    Q_INVOKABLE void retry() { appear(); }

Q_SIGNALS:
    void countChanged();
    void stateChanged();

private:
    void setState(bool loading, ErrorText error);

    bool m_isLoading = false;
    ErrorText m_error;
    std::shared_ptr<BookmarkServiceProtocol> m_bookmarkService;
    QList<BookmarkFolder> m_folders;
    Generation m_loads;
};

} // namespace morvi
