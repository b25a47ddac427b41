#pragma once

// The reader's history as a paged list: 20 entries a page, entries without a comic summary left
// out (the total still counts them), delete one comic's history or all of it once the service
// confirms, and the alert the screen shows. Every change of the stored history it makes or
// learns of raises `historyChangeCount`, which the screen forwards to the home feed. Rows on
// screen stay while the list loads again; a reload that fails keeps them and says why in the
// notice.

#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/PageCursor.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/ReadingHistory.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("Morvi_Comic/Common/ScreenFactory.h")

namespace morvi {

class ReadingHistoryServiceProtocol;
class ReadingProgressStore;
class ScreenFactory;

class ReadingHistoryListViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    /// Why the last next page failed ("" when none did): the list's footer shows it with Retry.
    /// The page's token is kept, so Retry or the end of the list coming into view asks again.
    Q_PROPERTY(QString failedPageError READ failedPageError NOTIFY failedPageChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged FINAL)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY nextPageTokenChanged FINAL)
    Q_PROPERTY(bool isLoadingInitialPage READ isLoadingInitialPage NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool didFailInitialLoad READ didFailInitialLoad NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool didFailLoadMore READ didFailLoadMore NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasLoadedInitialPage READ hasLoadedInitialPage NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isDeletingAllHistory READ isDeletingAllHistory NOTIFY stateChanged FINAL)
    Q_PROPERTY(int historyChangeCount READ historyChangeCount NOTIFY historyChangeCountChanged FINAL)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool showsLoadingOverlay READ showsLoadingOverlay NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool showsErrorOverlay READ showsErrorOverlay NOTIFY stateChanged FINAL)
    Q_PROPERTY(Alert alert READ alert NOTIFY alertChanged FINAL)
    Q_PROPERTY(QString alertComicId READ alertComicId NOTIFY alertChanged FINAL)
    Q_PROPERTY(qint64 alertCount READ alertCount NOTIFY alertChanged FINAL)
    /// Why a reload of the rows on screen failed, for the kit's notice; "" when it did not.
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged FINAL)
    /// Built in QML by a pushed screen: the services come from the screen factory.
    Q_PROPERTY(morvi::ScreenFactory* screenFactory READ screenFactory WRITE setScreenFactory NOTIFY screenFactoryChanged FINAL)

public:
    static constexpr qint64 pageSize = 20;

    enum class Alert { None, ConfirmDeleteHistory, ConfirmDeleteAll, DeleteErrorSingle, DeleteErrorAll };
    Q_ENUM(Alert)

    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        ComicIdRole,
        TitleRole,
        ThumbnailUrlRole,
        EpisodeOrderRole,
        PageNumberRole, // page index + 1
        TotalPagesRole,
        FractionRole,   // 0 to 1
    };

    using Clock = std::function<QDateTime()>;

    /// `progressStore` may be null (nothing is saved before the reader opens).
    ReadingHistoryListViewModel(std::shared_ptr<ReadingHistoryServiceProtocol> service,
        ReadingProgressStore* progressStore = nullptr, QObject* parent = nullptr);
    /// For QML: nothing loads until `screenFactory` gives the services.
    explicit ReadingHistoryListViewModel(QObject* parent = nullptr);

    ScreenFactory* screenFactory() const { return m_screenFactory; }
    void setScreenFactory(ScreenFactory* factory);
    ~ReadingHistoryListViewModel() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ReadingHistoryItem>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    qint64 totalCount() const { return m_totalCount; }
    const std::optional<QString>& nextPageToken() const { return m_pages.nextToken(); }
    bool hasNextPage() const { return m_pages.hasMore(); }
    bool isLoadingInitialPage() const { return m_pages.isLoading(); }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    bool didFailInitialLoad() const { return m_didFailInitialLoad; }
    bool didFailLoadMore() const { return m_didFailLoadMore; }
    bool hasLoadedInitialPage() const { return m_hasLoadedInitialPage; }
    bool isDeletingAllHistory() const { return m_isDeletingAllHistory; }
    int historyChangeCount() const { return m_historyChangeCount; }
    /// "No Reading History": loaded, nothing to list, and nothing on its way.
    bool showsEmptyState() const;
    bool showsLoadingOverlay() const { return m_pages.isLoading() && m_items.isEmpty(); }
    bool showsErrorOverlay() const { return !m_pages.isLoading() && m_didFailInitialLoad && m_items.isEmpty(); }
    Alert alert() const { return m_alert; }
    QString alertComicId() const { return m_alertComicId; }
    qint64 alertCount() const { return m_alertCount; }
    QString actionError() const { return m_actionError.text(); }
    Q_INVOKABLE void dismissActionError() { m_actionError.clear(); }

    /// Reading fraction of a row: (page index + 1) / total pages within 0..1; 0 without pages.
    static double readingFraction(qint64 pageIndex, qint64 totalPages);

    // ---- operations ----
    QCoro::Task<void> loadInitialPage();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> loadMoreIfNeeded(QString itemId);
    QCoro::Task<void> refresh();
    QCoro::Task<void> reloadAfterReading();
    QCoro::Task<bool> deleteHistory(QString comicId);
    QCoro::Task<bool> performDeleteAll();
    QCoro::Task<void> deleteAllHistory();

    // ---- what the screen calls ----
    /// Each time the screen is shown: the first page, unless it has been loaded already.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void rowShown(int row);
    Q_INVOKABLE void reloadFromReader();
    Q_INVOKABLE void askDeleteHistory(const QString& comicId);
    Q_INVOKABLE void askDeleteAll();
    Q_INVOKABLE void confirmDeleteHistory();
    Q_INVOKABLE void confirmDeleteAll();
    Q_INVOKABLE void dismissAlert() { setAlert(Alert::None); }
    /// Saves the row's position as the reader's fallback and returns what the reader is opened
    /// with: comicId, episodeId, totalPages (empty for a row that does not exist).
    Q_INVOKABLE QVariantMap continueReading(int row);
    /// Awaited by pull to refresh; `done` is emitted when it ends.
    Q_INVOKABLE void refreshNow();

    QString failedPageError() const { return m_pages.failedPage().text(); }
    /// The footer's Retry: the failed page again.
    Q_INVOKABLE void retryFailedPage() { (void)loadMore(); }

Q_SIGNALS:
    void failedPageChanged();
    void countChanged();
    void totalCountChanged();
    void nextPageTokenChanged();
    void stateChanged();
    void historyChangeCountChanged();
    void alertChanged();
    void refreshFinished();
    void screenFactoryChanged();
    void actionErrorChanged();

private:
    /// Takes a page in: rows without a comic are left out. Returns the rows added.
    qsizetype append(const QList<ReadingHistoryItem>& page);
    void replaceItems(QList<ReadingHistoryItem> items);
    void setTotalCount(qint64 total);
    void setFlag(bool& flag, bool value);
    void setAlert(Alert alert, const QString& comicId = {}, qint64 count = 0);
    void announceChange();

    std::shared_ptr<ReadingHistoryServiceProtocol> m_service;
    ReadingProgressStore* m_progressStore;
    ScreenFactory* m_screenFactory = nullptr;
    Clock m_clock;

    QList<ReadingHistoryItem> m_items;
    qint64 m_totalCount = 0;
    PageCursor m_pages { false, { [this] { Q_EMIT stateChanged(); }, [this] { Q_EMIT stateChanged(); }, [this] {
                                      Q_EMIT nextPageTokenChanged();
                                      Q_EMIT stateChanged();
                                  }, [this] { Q_EMIT failedPageChanged(); } } };
    bool m_didFailInitialLoad = false;
    bool m_didFailLoadMore = false;
    bool m_hasLoadedInitialPage = false;
    bool m_isDeletingAllHistory = false;
    int m_historyChangeCount = 0;
    Alert m_alert = Alert::None;
    QString m_alertComicId;
    qint64 m_alertCount = 0;
    ActionError m_actionError { this, [this] { Q_EMIT actionErrorChanged(); } };

    Generation m_lifetime; // work that only must not outlive the model
};

} // namespace morvi
