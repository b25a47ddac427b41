#pragma once

// The reader's bookmark folders for the library tab, 25 a page. Creating, renaming and deleting a
// folder change the list only once the service has accepted the call; a refused call changes
// nothing and says so in the notice. A call whose fate is unknown (the reply lost or never come,
// or the service says the folder already exists or is already gone) is not confirmed yet until
// the service's folders settle it (UnconfirmedWrites), and nothing is sent again. A rename or a
// delete shows on its row as the reader chose it, dimmed, from the moment it is sent until the
// service's answer (or its folders) settle it. A reply to a load that a newer load (a
// refresh, another appearance) replaced is dropped.
//
// Once folders are on screen they stay there through every later load: a refresh or an
// appearance that fails keeps them and says why in the notice; only a list that never came shows
// the error state.
//
// Folder names are the reader's own text: they are shown as they are, never looked up in the
// string catalogue.

#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/UnconfirmedWrites.h"
#include "Morvi_Comic/Common/PageCursor.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Bookmarks.h"
#include "MorviKit/Stores/Outbox.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace morvi {

class BookmarkServiceProtocol;

class LibraryViewModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell with the bookmark service")
    /// Why the last next page failed ("" when none did): the list's footer shows it with Retry.
    /// The page's token is kept, so Retry or the end of the list coming into view asks again.
    Q_PROPERTY(QString failedPageError READ failedPageError NOTIFY failedPageChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY foldersNextTokenChanged FINAL)
    /// A first page has come: "All Bookmarks" and the folders are shown (and stay shown while
    /// the list loads again).
    Q_PROPERTY(bool showsContent READ showsContent NOTIFY showsContentChanged FINAL)
    /// Why the reader's last folder change failed, for the kit's notice; "" when it did not.
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged FINAL)
    /// A folder change whose answer never came: not confirmed yet, and asked about until the
    /// service's folders show whether it took effect; "Check again" (checkChangesAgain) and a
    /// refresh ask too.
    Q_PROPERTY(bool changeFateUnknown READ changeFateUnknown NOTIFY changeFateChanged FINAL)

public:
    static constexpr qint64 pageSize = 25;

    /// A folder renamed or deleted whose answer never came shows as the reader chose it until the
    /// service settles it: the new name, or no row (`chosenGone`), marked `pending`.
    enum Role { FolderIdRole = Qt::UserRole + 1, NameRole, DisplayNameRole, IsDefaultRole, PendingRole, ChosenGoneRole };

    explicit LibraryViewModel(std::shared_ptr<BookmarkServiceProtocol> bookmarkService, QObject* parent = nullptr);
    ~LibraryViewModel() override;

    /// Keeps every folder change until the service confirms it; the changes an earlier run kept
    /// and has not sent yet show on their rows, pending, until they are (FolderOutbox).
    void setOutbox(std::shared_ptr<Outbox> outbox);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BookmarkFolder>& folders() const { return m_folders; }
    int count() const { return int(m_folders.size()); }
    bool isLoading() const { return m_pages.isLoading(); }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<QString>& foldersNextToken() const { return m_pages.nextToken(); }
    bool hasNextPage() const { return m_pages.hasMore(); }
    bool showsContent() const { return m_showsContent; }
    const std::shared_ptr<BookmarkServiceProtocol>& bookmarkService() const { return m_bookmarkService; }
    QString actionError() const { return m_actionError.text(); }
    Q_INVOKABLE void dismissActionError() { m_actionError.clear(); }
    bool changeFateUnknown() const { return m_unconfirmed.isPending(); }
    /// The changes of unknown fate and their checks (tests set how the pauses pass).
    UnconfirmedWrites& unconfirmedWrites() { return m_unconfirmed; }
    /// Asks the service again for the folders of changes whose fate is unknown, and shows them.
    Q_INVOKABLE void checkChangesAgain() { m_unconfirmed.checkAgain(); }

    /// A folder name as the dialogs send it: spaces (every space separator) and tabs removed at
    /// both ends; line breaks are kept.
    Q_INVOKABLE static QString trimmedName(const QString& name);
    /// Whether "Create" may be pressed for this text.
    Q_INVOKABLE static bool canCreate(const QString& name) { return !trimmedName(name).isEmpty(); }

    // ---- operations ----
    QCoro::Task<void> load();
    QCoro::Task<void> loadMore();
    /// The first page again, the folders shown staying until it replaces them.
    QCoro::Task<void> reload();
    QCoro::Task<void> createFolder(QString name);
    QCoro::Task<void> renameFolder(QString folderId, QString name);
    QCoro::Task<void> deleteFolder(QString folderId);
    /// Asks the service for its folders and settles every change whose fate is unknown by them;
    /// when they cannot be had, the changes stay unsettled and the notice says so.
    QCoro::Task<void> checkChanges();

    // ---- what the screen calls ----
    Q_INVOKABLE void appear();
    /// Pull to refresh and retry; `refreshFinished` follows when the first page is in or failed.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void rowShown(int row);
    /// The dialogs: trimmed here, and a blank name sends nothing.
    Q_INVOKABLE void submitCreate(const QString& name);
    Q_INVOKABLE void submitRename(const QString& folderId, const QString& name);
    Q_INVOKABLE void submitDelete(const QString& folderId);

    QString failedPageError() const { return m_pages.failedPage().text(); }
    /// The footer's Retry: the failed page again.
    Q_INVOKABLE void retryFailedPage() { (void)loadMore(); }

Q_SIGNALS:
    void failedPageChanged();
    void countChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void errorChanged();
    void foldersNextTokenChanged();
    void showsContentChanged();
    void refreshFinished();
    void actionErrorChanged();
    void changeFateChanged();
    /// A folder the reader asked for was made; it is the list's row `row`.
    void folderCreated(int row);

private:
    void replaceFolders(QList<BookmarkFolder> folders);
    void setError(std::optional<QString> error);
    /// The first page; Failed when it did not come.
    QCoro::Task<PageCursor::Outcome> loadFirstPage();
    /// After a change whose fate is unknown: the service's folders, page after page until
    /// `shows` finds what it looks for or the pages end. False when the folders could not be had
    /// or the model went away.
    QCoro::Task<bool> reloadUntil(std::function<bool()> shows);
    const BookmarkFolder* folderNamed(const QString& name) const;
    const BookmarkFolder* folderWithId(const QString& folderId) const;

    /// A change whose answer never came (or that the service called already so), until the
    /// service's folders show whether it took effect.
    struct UnsettledChange {
        enum class Kind { Create, Rename, Delete };
        Kind kind = Kind::Create;
        QString folderId; // rename and delete
        QString name; // create and rename
        bool nameListed = false; // create: a folder of that name was listed already
        std::exception_ptr failure;
        Outbox::Kept kept; // what the outbox keeps of it
    };
    /// Shows the change as chosen, marked pending, while it is on its way, and keeps it in the
    /// outbox as `operation`; its key.
    quint64 keepUnsettled(UnsettledChange change, const QString& operation);
    /// The service answered the change: the rows no longer show it pending, and the outbox lets
    /// it go.
    void dropUnsettled(quint64 id);
    /// The outbox's folder changes came or went: those an earlier run kept are shown anew, and
    /// once one is settled the folders are read again.
    void keptChanged();
    QList<UnsettledChange> keptElsewhere() const;
    /// The change kept under `id` lost its answer (`failure`): not confirmed yet until the
    /// service's folders settle it.
    QCoro::Task<void> settleLater(quint64 id, std::exception_ptr failure);
    /// The newest rename or delete of the folder not settled yet, or null.
    const UnsettledChange* unsettledChangeOf(const QString& folderId) const;
    /// The rows show the changes not settled yet as they now stand.
    void showUnsettledChanges();
    /// Whether the folders loaded so far show the folder the change is about.
    bool listsSubject(const UnsettledChange& change) const;
    /// Whether the folders loaded so far show the change made.
    bool holds(const UnsettledChange& change) const;
    /// Loads the folders the changes are about; true when the service answered.
    QCoro::Task<bool> readFolders();

    std::shared_ptr<BookmarkServiceProtocol> m_bookmarkService;
    QList<BookmarkFolder> m_folders;
    std::optional<QString> m_error;
    bool m_showsContent = false;
    // Loading before the first load starts: the placeholders show at once.
    PageCursor m_pages { true, { [this] { Q_EMIT isLoadingChanged(); }, [this] { Q_EMIT isLoadingMoreChanged(); },
        [this] { Q_EMIT foldersNextTokenChanged(); }, [this] { Q_EMIT failedPageChanged(); } } };
    ActionError m_actionError { this, [this] { Q_EMIT actionErrorChanged(); } };
    QHash<quint64, UnsettledChange> m_unsettled;
    quint64 m_lastUnsettled = 0;
    std::shared_ptr<Outbox> m_outbox;
    QList<UnsettledChange> m_keptElsewhere; // an earlier run's changes not sent yet, oldest first
    bool m_keeping = false; // handing a change of its own to the outbox

    Generation m_lifetime;
    // Last, so it goes first: its checks and settlements touch the folders.
    UnconfirmedWrites m_unconfirmed { m_actionError, [this] { return readFolders(); },
        [this] { Q_EMIT changeFateChanged(); } };
};

} // namespace morvi
