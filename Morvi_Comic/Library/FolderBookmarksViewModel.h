#pragma once

// The bookmarked comics of one folder, or of all folders, 20 a page, with a sponsored row after
// every 20th loaded bookmark while an ad is held. Bookmarks without a comic summary get no row
// but still count for the sponsored rows' places.
//
// Moving a bookmark changes the list only after the service accepts it (and only when it leaves
// the folder listed). Removing one is optimistic: its rows go at once, and a refused removal puts
// back just that bookmark where it was, keeping whatever else arrived meanwhile. Either failure is
// said in the notice; one whose fate is unknown (the reply lost or never come, or the service says
// the bookmark is already gone) is settled by the service's list instead of a guess. Until then
// the rows show it as the reader asked (a bookmark moved out of the folder or removed is not
// listed), whatever a reload meanwhile lists, the notice says it is not confirmed yet and offers
// to check again, and nothing is sent again.
//
// Every move and removal is kept in the outbox from the moment it is made until the service
// answers it (or its checks settle it): one left unanswered at quit goes at the next start or
// sign-in (ComicOutbox sends it, after reading what the service holds). Meanwhile, and for such a
// change an earlier run kept, the rows show it as the reader made it; once the outbox lets it go,
// the list is read again.
//
// Once a first page is on screen (rows or the empty state) it stays through every later load: a
// refresh or an appearance that fails keeps it and says why in the notice; only a list that never
// came shows the error state.

#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/UnconfirmedWrites.h"
#include "Morvi_Comic/Common/PageCursor.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Ads.h"
#include "MorviKit/Records/Bookmarks.h"
#include "MorviKit/Stores/Outbox.h"
#include "MorviUI/AdPresentation.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace morvi {

class AdServiceProtocol;
class BookmarkServiceProtocol;

class FolderBookmarksViewModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the library screen")
    /// Why the last next page failed ("" when none did): the list's footer shows it with Retry.
    /// The page's token is kept, so Retry or the end of the list coming into view asks again.
    Q_PROPERTY(QString failedPageError READ failedPageError NOTIFY failedPageChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY bookmarksChanged FINAL)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY bookmarksChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY bookmarksNextTokenChanged FINAL)
    /// A first page has come: the rows (or the empty state) are shown, and stay shown while the
    /// list loads again.
    Q_PROPERTY(bool showsContent READ showsContent NOTIFY showsContentChanged FINAL)
    Q_PROPERTY(bool isAllBookmarks READ isAllBookmarks CONSTANT FINAL)
    Q_PROPERTY(bool hasAd READ hasAd NOTIFY adChanged FINAL)
    Q_PROPERTY(morvi::AdPresentation ad READ ad NOTIFY adChanged FINAL)
    /// Why the reader's last move or removal failed, for the kit's notice; "" when it did not.
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged FINAL)
    /// A move or removal whose answer never came: not confirmed yet, and asked about until the
    /// service's list shows whether it took effect; "Check again" (checkChangesAgain) and a
    /// refresh ask too.
    Q_PROPERTY(bool changeFateUnknown READ changeFateUnknown NOTIFY changeFateChanged FINAL)

public:
    static constexpr qint64 pageSize = 20;
    static constexpr int adEvery = 20;
    static inline const QString adZone = QStringLiteral("zone_43");

    enum Role {
        KindRole = Qt::UserRole + 1, // "bookmark" or "ad"
        BookmarkIdRole,
        ComicIdRole,
        TitleRole,
        AuthorsRole, // joined with ", "
        TagsRole,
        ThumbnailUrlRole,
        PositionRole, // the bookmark's place in the loaded list, from 0
    };

    /// `folderId` absent lists all folders. `adService` may be null (no sponsored rows).
    FolderBookmarksViewModel(std::shared_ptr<BookmarkServiceProtocol> bookmarkService, std::optional<QString> folderId,
        std::shared_ptr<AdServiceProtocol> adService = nullptr, QObject* parent = nullptr);
    ~FolderBookmarksViewModel() override;

    /// Keeps every move and removal until the service confirms it; those an earlier run kept and
    /// has not sent yet show as the reader made them until they are.
    void setOutbox(std::shared_ptr<Outbox> outbox);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Bookmark>& bookmarks() const { return m_bookmarks; }
    int count() const { return int(m_bookmarks.size()); }
    bool isEmpty() const { return m_bookmarks.isEmpty(); }
    bool isLoading() const { return m_pages.isLoading(); }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<QString>& bookmarksNextToken() const { return m_pages.nextToken(); }
    bool hasNextPage() const { return m_pages.hasMore(); }
    bool showsContent() const { return m_showsContent; }
    const std::optional<QString>& folderId() const { return m_folderId; }
    bool isAllBookmarks() const { return !m_folderId.has_value(); }
    bool hasAd() const { return m_ad.has_value(); }
    AdPresentation ad() const { return m_ad ? AdPresentation(*m_ad) : AdPresentation(); }
    const std::shared_ptr<BookmarkServiceProtocol>& bookmarkService() const { return m_bookmarkService; }
    QString actionError() const { return m_actionError.text(); }
    Q_INVOKABLE void dismissActionError() { m_actionError.clear(); }
    bool changeFateUnknown() const { return m_unconfirmed.isPending(); }
    /// The changes of unknown fate and their checks (tests set how the pauses pass).
    UnconfirmedWrites& unconfirmedWrites() { return m_unconfirmed; }
    /// Asks the service again for the list of changes whose fate is unknown, and shows it.
    Q_INVOKABLE void checkChangesAgain() { m_unconfirmed.checkAgain(); }

    /// The rows as listed: a bookmark's id, or "ad:" and the id of the bookmark it follows.
    QStringList rowKeys() const;

    // ---- operations ----
    QCoro::Task<void> load();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> refresh();
    QCoro::Task<void> moveBookmark(QString comicId, QString toFolderId);
    QCoro::Task<void> removeBookmark(QString comicId);
    /// Asks the service for the list and settles every change whose fate is unknown by it; when
    /// it cannot be had, the changes stay unsettled and the notice says so.
    QCoro::Task<void> checkChanges();
    /// The first page, then the ad (never in parallel with the page).
    QCoro::Task<void> loadWithAd();

    // ---- what the screen calls ----
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refreshNow();
    Q_INVOKABLE void rowShown(int row);
    Q_INVOKABLE void submitMove(const QString& comicId, const QString& toFolderId);
    Q_INVOKABLE void submitRemove(const QString& comicId);

    QString failedPageError() const { return m_pages.failedPage().text(); }
    /// The footer's Retry: the failed page again.
    Q_INVOKABLE void retryFailedPage() { (void)loadMore(); }

Q_SIGNALS:
    void failedPageChanged();
    void bookmarksChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void errorChanged();
    void bookmarksNextTokenChanged();
    void showsContentChanged();
    void adChanged();
    void refreshFinished();
    void actionErrorChanged();
    void changeFateChanged();

private:
    struct Row {
        QString key;
        qsizetype position = 0; // in m_bookmarks
        bool isAd = false;
    };
    QList<Row> buildRows(const QList<Bookmark>& bookmarks) const;
    /// Takes `bookmarks` as the list and brings the rows in line with it and the ad, by removing
    /// and inserting rows (the relative order of rows that stay never changes), so the list does
    /// not jump.
    void syncRows(QList<Bookmark> bookmarks);
    /// Takes `listed` as the service's list and shows it.
    void setBookmarks(QList<Bookmark> listed);
    /// Shows the service's list with the unsettled changes made on it.
    void showListed();
    void setError(std::optional<QString> error);
    /// The first page; Failed when it did not come.
    QCoro::Task<PageCursor::Outcome> loadFirstPage();
    void setAd(std::optional<Ad> ad);

    /// A move or removal whose answer never came (or that the service called already so), until
    /// the service's list shows whether it took effect.
    struct UnsettledChange {
        QString comicId;
        std::optional<QString> toFolderId; // a move; none for a removal
        std::exception_ptr failure;
        Outbox::Kept kept; // what the outbox keeps of it
    };
    /// Keeps the change, not confirmed yet, until the service's list settles it.
    QCoro::Task<void> settleLater(UnsettledChange change);
    /// Kept in the outbox before it is sent, in hand; invalid without an outbox.
    Outbox::Kept keep(const QString& operation, const QString& comicId, const QString& folderId);
    void dropKept(const Outbox::Kept& kept);
    /// The bookmark changes the outbox keeps that this list did not make, oldest first.
    QList<Outbox::Write> keptElsewhere() const;
    /// The outbox's writes came or went: those made elsewhere are shown anew, and once one is
    /// settled the list is read again.
    void keptChanged();
    /// Whether the service's list loaded so far shows the change made.
    bool holds(const UnsettledChange& change) const;
    /// The first page again, then page after page until every unsettled change's bookmark is
    /// listed or the pages end. False when the list could not be had or the model went away.
    QCoro::Task<bool> reloadForUnsettled();
    const Bookmark* bookmarkOf(const QString& comicId) const;

    std::shared_ptr<BookmarkServiceProtocol> m_bookmarkService;
    std::optional<QString> m_folderId;
    std::shared_ptr<AdServiceProtocol> m_adService;

    QList<Bookmark> m_listed;    // as the service listed them
    QList<Bookmark> m_bookmarks; // as shown: the service's list with the unsettled changes made
    QList<Row> m_rows;
    std::optional<QString> m_error;
    bool m_showsContent = false;
    PageCursor m_pages { true, { [this] { Q_EMIT isLoadingChanged(); }, [this] { Q_EMIT isLoadingMoreChanged(); },
        [this] { Q_EMIT bookmarksNextTokenChanged(); }, [this] { Q_EMIT failedPageChanged(); } } };
    std::optional<Ad> m_ad;
    ActionError m_actionError { this, [this] { Q_EMIT actionErrorChanged(); } };
    QHash<quint64, UnsettledChange> m_unsettled;
    quint64 m_lastUnsettled = 0;
    std::shared_ptr<Outbox> m_outbox;
    QSet<QString> m_ownKept;                // this list's changes the outbox keeps
    QList<Outbox::Write> m_keptElsewhere;   // the rest, oldest first
    bool m_keeping = false;                 // handing a change of its own to the outbox

    Generation m_lifetime;
    // Last, so it goes first: its checks and settlements touch the list.
    UnconfirmedWrites m_unconfirmed { m_actionError, [this] { return reloadForUnsettled(); },
        [this] { Q_EMIT changeFateChanged(); } };
};

} // namespace morvi
