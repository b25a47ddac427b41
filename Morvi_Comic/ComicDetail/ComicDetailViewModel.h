#pragma once

// Everything the comic page shows about one comic: the record, its uploader, the reader's state
// for it, the first episode pages, similar comics, the latest comments and the page's ad. One
// load fetches all five at once and shows them together; the reactions and bookmark changes show
// at once and are taken back, field by field, when the service refuses them. Each change is kept
// in the outbox until the service confirms it; changes kept by an earlier run and not sent yet
// show as the reader chose them, pending, until they are (ComicOutbox).

#include "Morvi_Comic/ComicDetail/ComicDetailRules.h"
#include "Morvi_Comic/ComicDetail/ComicOutbox.h"
#include "Morvi_Comic/ComicDetail/ComicRequestLanes.h"
#include "Morvi_Comic/ComicDetail/RecordListModel.h"

#include "MorviUI/AdPresentation.h"
#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/PageCursor.h"
#include "Morvi_Comic/Common/UnconfirmedWrites.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Records/Ads.h"
#include "MorviKit/Records/Bookmarks.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Comments.h"
#include "MorviKit/Records/Episodes.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace morvi {

class AdServiceProtocol;
class BookmarkServiceProtocol;
class ComicServiceProtocol;
class CommentServiceProtocol;
class EpisodeServiceProtocol;
class RecommendationServiceProtocol;

/// What a comic page is built with. Comic, episode and ad services are required; a missing
/// recommendation, bookmark or comment service means no similar comics, no bookmarks, no
/// comments. `userDefaults` holds the reading positions and the episode order and must outlive
/// the page.
struct ComicDetailDependencies {
    std::shared_ptr<ComicServiceProtocol> comicService;
    std::shared_ptr<EpisodeServiceProtocol> episodeService;
    std::shared_ptr<RecommendationServiceProtocol> recommendationService;
    std::shared_ptr<BookmarkServiceProtocol> bookmarkService;
    std::shared_ptr<CommentServiceProtocol> commentService;
    std::shared_ptr<AdServiceProtocol> adService;
    UserDefaults* userDefaults = nullptr;
    /// Whose reading positions and read marks the page shows: the signed-in account's.
    QString progressAccount;
    std::shared_ptr<ComicRequestLanes> requestLanes = ComicRequestLanes::shared();
    /// Keeps every reaction and bookmark change until the service confirms it; none: nothing is
    /// kept beyond the page.
    std::shared_ptr<Outbox> outbox;
    /// The web link a comic is shared by, from its short code or id; none: no sharing.
    std::function<QUrl(const QString&)> shareUrlBuilder;
    /// A count in compact notation; none: the plain number.
    std::function<QString(qint64)> compactNumber;
};

class ComicDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built for each opened comic by the screen factory")

    // What the page reads. Data texts here are the service's and shown as plain text.
    Q_PROPERTY(QString comicId READ comicId CONSTANT FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged FINAL)
    /// Whether asking again may help: not for a comic the service does not have.
    Q_PROPERTY(bool canRetryLoad READ canRetryLoad NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasComic READ hasComic NOTIFY comicChanged FINAL)
    /// The comic's fields by their record names, plus "morCode" (normalised, or ""),
    /// "categoryLine", "dateText", "tagItems" and "languageNames".
    Q_PROPERTY(QVariantMap comicData READ comicData NOTIFY comicChanged FINAL)
    Q_PROPERTY(bool hasCreator READ hasCreator NOTIFY creatorChanged FINAL)
    Q_PROPERTY(QVariantMap creatorData READ creatorData NOTIFY creatorChanged FINAL)
    Q_PROPERTY(bool isLiked READ isLiked NOTIFY userStateChanged FINAL)
    Q_PROPERTY(bool isTolimo READ isTolimo NOTIFY userStateChanged FINAL)
    Q_PROPERTY(bool isBookmarked READ isBookmarked NOTIFY userStateChanged FINAL)
    Q_PROPERTY(bool hasReadingProgress READ hasReadingProgress NOTIFY readingProgressChanged FINAL)
    Q_PROPERTY(QString continueEpisodeId READ continueEpisodeId NOTIFY readingProgressChanged FINAL)
    Q_PROPERTY(qint64 continueEpisodeOrder READ continueEpisodeOrder NOTIFY readingProgressChanged FINAL)
    /// Rows: episodeId, title, order, pagesCount, thumbnailUrl, isRead.
    Q_PROPERTY(morvi::RecordListModel* episodeModel READ episodeModel CONSTANT FINAL)
    Q_PROPERTY(QString firstEpisodeId READ firstEpisodeId NOTIFY episodesChanged FINAL)
    Q_PROPERTY(bool hasMoreEpisodes READ hasMoreEpisodes NOTIFY episodesNextTokenChanged FINAL)
    Q_PROPERTY(bool isLoadingMoreEpisodes READ isLoadingMoreEpisodes NOTIFY isLoadingMoreEpisodesChanged FINAL)
    /// Why the last next page of episodes failed ("" when none did): the strip's footer shows it
    /// with Retry; the token is kept, so Retry or the footer coming into view asks again.
    Q_PROPERTY(QString episodesPageError READ episodesPageError NOTIFY sectionsChanged FINAL)
    /// Why a section's list could not be loaded while it had nothing to show ("" when it could):
    /// the section shows the error with Retry, never "empty". A section with rows keeps them and
    /// the failure goes to the shared notice.
    Q_PROPERTY(QString episodesError READ episodesError NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(QString similarError READ similarError NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(QString commentsError READ commentsError NOTIFY sectionsChanged FINAL)
    /// A section's Retry is on its way.
    Q_PROPERTY(bool isRetryingEpisodes READ isRetryingEpisodes NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool isRetryingSimilar READ isRetryingSimilar NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool isRetryingComments READ isRetryingComments NOTIFY sectionsChanged FINAL)
    /// Rows: comicId, title, authors, thumbnailUrl.
    Q_PROPERTY(morvi::RecordListModel* similarModel READ similarModel CONSTANT FINAL)
    /// Rows: commentId, content, createdAt, displayName, username, avatarUrl, totalLikes, totalReplies.
    Q_PROPERTY(morvi::RecordListModel* commentModel READ commentModel CONSTANT FINAL)
    Q_PROPERTY(qint64 commentsTotalCount READ commentsTotalCount NOTIFY commentsTotalCountChanged FINAL)
    Q_PROPERTY(bool hasSponsoredAd READ hasSponsoredAd NOTIFY sponsoredAdChanged FINAL)
    Q_PROPERTY(morvi::AdPresentation sponsoredAdPresentation READ sponsoredAdPresentation NOTIFY sponsoredAdChanged FINAL)
    /// Each folder as {id, name, isDefault}.
    Q_PROPERTY(QVariantList bookmarkFolderList READ bookmarkFolderList NOTIFY bookmarkFoldersChanged FINAL)
    /// The bookmark sheet's folders are being fetched; true until the first fetch has ended.
    Q_PROPERTY(bool isLoadingBookmarkFolders READ isLoadingBookmarkFolders NOTIFY bookmarkFoldersStateChanged FINAL)
    /// Why the last fetch of the folders failed, worded by its case; "" after one that did not.
    Q_PROPERTY(QString bookmarkFoldersError READ bookmarkFoldersError NOTIFY bookmarkFoldersStateChanged FINAL)
    Q_PROPERTY(bool hasBookmarkService READ hasBookmarkService CONSTANT FINAL)
    Q_PROPERTY(bool hasCommentService READ hasCommentService CONSTANT FINAL)
    Q_PROPERTY(bool canShare READ canShare NOTIFY comicChanged FINAL)
    /// Why the reader's last reaction or bookmark change failed, for the kit's notice; "" when it
    /// did not. Cleared by the next action and by dismissActionError().
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged FINAL)
    /// A reaction or bookmark change whose answer never came: the page shows it as the reader
    /// chose it, pending (never taken back on a guess), says it is not confirmed yet and asks the
    /// service until it knows (see UnconfirmedWrites); "Check again" (checkChangesAgain) and the
    /// next load of the page ask too.
    Q_PROPERTY(bool changeFateUnknown READ changeFateUnknown NOTIFY changeFateChanged FINAL)
    /// A like or tolimo, or the bookmark, is shown as the reader chose it but not confirmed yet.
    /// Each reaction's mark is its own: a tolimo tapped from nothing leaves the like unmarked.
    Q_PROPERTY(bool reactionPending READ reactionPending NOTIFY changeFateChanged FINAL)
    Q_PROPERTY(bool likePending READ likePending NOTIFY changeFateChanged FINAL)
    Q_PROPERTY(bool tolimoPending READ tolimoPending NOTIFY changeFateChanged FINAL)
    Q_PROPERTY(bool bookmarkPending READ bookmarkPending NOTIFY changeFateChanged FINAL)

public:
    /// The user-defaults key of the episode order the full episode list keeps.
    static constexpr auto episodeSortOrderKey = "morvi_episode_sort_order";
    static constexpr qint64 episodePageSize = 20;
    static constexpr qint64 similarPageSize = 10;
    static constexpr qint64 latestCommentsCount = 3;
    static constexpr qint64 bookmarkFoldersPageSize = 25;
    static constexpr auto adZone = "zone_42";

    ComicDetailViewModel(QString comicId, ComicDetailDependencies dependencies, QObject* parent = nullptr);
    ~ComicDetailViewModel() override;

    // ---- what the page shows ----
    const std::optional<Comic>& comic() const { return m_comic; }
    const std::optional<Creator>& creator() const { return m_creator; }
    const std::optional<UserState>& userState() const { return m_userState; }
    const QList<Episode>& episodes() const { return m_episodes; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& episodesNextToken() const { return m_episodePages.nextToken(); }
    bool isLoadingMoreEpisodes() const { return m_episodePages.isLoadingMore(); }
    const QList<Comic>& similarComics() const { return m_similarComics; }
    const QList<BookmarkFolder>& bookmarkFolders() const { return m_bookmarkFolders; }
    const QList<Comment>& latestComments() const { return m_latestComments; }
    qint64 commentsTotalCount() const { return m_commentsTotalCount; }
    const std::optional<Ad>& sponsoredAd() const { return m_sponsoredAd; }

    // ---- what it was built with ----
    const QString& comicId() const { return m_comicId; }
    const ComicDetailDependencies& dependencies() const { return m_dependencies; }
    const ReadingProgressStore& readingProgressStore() const { return m_progressStore; }

    /// Where reading continues: the newer of this device's position and the service's summary.
    /// Worked out on each call; changes with `userState` and with what the reader saved.
    std::optional<ReadingProgressStore::Progress> readingProgress() const;

    /// The episode order to ask for: the stored text as it is, "desc" when none is stored.
    QString episodeSortOrder() const;

    // ---- the same for QML ----
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    bool canRetryLoad() const { return !m_errorIsNotFound; }
    bool hasComic() const { return m_comic.has_value(); }
    QVariantMap comicData() const { return m_comicData; }
    bool hasCreator() const { return m_creator.has_value(); }
    QVariantMap creatorData() const;
    bool isLiked() const { return m_userState && m_userState->isLiked; }
    bool isTolimo() const { return m_userState && m_userState->isTolimo; }
    bool isBookmarked() const { return m_userState && m_userState->isBookmarked; }
    bool hasReadingProgress() const { return readingProgress().has_value(); }
    QString continueEpisodeId() const;
    qint64 continueEpisodeOrder() const;
    RecordListModel* episodeModel() const { return m_episodeModel; }
    QString firstEpisodeId() const { return m_episodes.isEmpty() ? QString() : m_episodes.constFirst().id; }
    bool hasMoreEpisodes() const { return m_episodePages.hasMore(); }
    RecordListModel* similarModel() const { return m_similarModel; }
    RecordListModel* commentModel() const { return m_commentModel; }
    bool hasSponsoredAd() const { return m_sponsoredAd.has_value(); }
    AdPresentation sponsoredAdPresentation() const;
    QVariantList bookmarkFolderList() const;
    bool hasBookmarkService() const { return m_dependencies.bookmarkService != nullptr; }
    bool isLoadingBookmarkFolders() const { return m_isLoadingBookmarkFolders; }
    QString bookmarkFoldersError() const { return m_bookmarkFoldersError; }
    QString actionError() const { return m_actionError.text(); }
    QString episodesPageError() const { return m_episodePages.failedPage().text(); }
    QString episodesError() const { return m_episodesSection.error.text(); }
    QString similarError() const { return m_similarSection.error.text(); }
    QString commentsError() const { return m_commentsSection.error.text(); }
    bool isRetryingEpisodes() const { return m_episodesSection.retrying; }
    bool isRetryingSimilar() const { return m_similarSection.retrying; }
    bool isRetryingComments() const { return m_commentsSection.retrying; }
    Q_INVOKABLE void dismissActionError() { m_actionError.clear(); }
    bool changeFateUnknown() const { return m_unconfirmed.isPending(); }
    bool reactionPending() const;
    bool likePending() const;
    bool tolimoPending() const;
    bool bookmarkPending() const;
    /// Asks the service again what it holds for changes whose fate is unknown, and shows it.
    Q_INVOKABLE void checkChangesAgain() { m_unconfirmed.checkAgain(); }
    /// The changes of unknown fate and their checks (tests set how the pauses pass).
    UnconfirmedWrites& unconfirmedWrites() { return m_unconfirmed; }
    bool hasCommentService() const { return m_dependencies.commentService != nullptr; }

    /// The page came on screen: loads, unless the load started with the page is still the one
    /// for this first appearance (see startLoadBeforeShown).
    Q_INVOKABLE void appeared();
    /// Starts the first load while the page is still being built, so the requests are on their
    /// way before the first frame; the first appearance then adds no second load.
    void startLoadBeforeShown();

    /// Fire-and-forget forms of the operations below, for the page's buttons.
    Q_INVOKABLE void startLoad() { (void)load(); }
    Q_INVOKABLE void startLoadMoreEpisodes() { (void)loadMoreEpisodes(); }
    /// A section's Retry: asks for that section's list alone.
    Q_INVOKABLE void retryEpisodes() { (void)reloadEpisodes(); }
    Q_INVOKABLE void retrySimilar() { (void)reloadSimilar(); }
    Q_INVOKABLE void retryComments() { (void)reloadComments(); }
    Q_INVOKABLE void startToggleLike() { (void)toggleLike(); }
    Q_INVOKABLE void startToggleTolimo() { (void)toggleTolimo(); }
    Q_INVOKABLE void startAddBookmark(const QString& folderId) { (void)addBookmark(folderId); }
    Q_INVOKABLE void startRemoveBookmark() { (void)removeBookmark(); }
    Q_INVOKABLE void startLoadBookmarkFolders() { (void)loadBookmarkFolders(); }
    /// Reads this device's read episodes and position again (after the reader closes).
    Q_INVOKABLE void refreshReadingState();
    /// The reader's arguments for an episode (see comicdetail::readerArguments).
    Q_INVOKABLE QVariantMap readerArguments(const QString& episodeId) const;
    /// The cover header's layout for a pane of this size: {wide, bandHeight, coverHeight}.
    Q_INVOKABLE static QVariantMap heroLayout(qreal paneWidth, qreal paneHeight);
    /// The comic's short code, else its id: what the share link ends with ("" without a comic).
    Q_INVOKABLE QString shareReference() const;
    /// The share link of the comic, "" without a comic or without a link builder.
    Q_INVOKABLE QString shareUrl() const;
    bool canShare() const { return m_comic && m_dependencies.shareUrlBuilder; }
    /// The similar comics as rows for a full list.
    Q_INVOKABLE QVariantList similarComicList() const;
    /// A count as the page shows it (compact, in the device's locale).
    Q_INVOKABLE QString compactNumber(const QVariant& value) const;

    // ---- operations; none throws ----
    /// Fetches the five parts in parallel and shows them together once the last has answered.
    /// A newer load replaces an older one still running.
    QCoro::Task<void> load();
    /// Appends the next episode page; does nothing without a token or while one is loading.
    QCoro::Task<void> loadMoreEpisodes();
    QCoro::Task<void> toggleLike();
    QCoro::Task<void> toggleTolimo();
    /// Bookmarks the comic into the folder, or moves its bookmark there when it has one.
    QCoro::Task<void> addBookmark(QString folderId);
    QCoro::Task<void> removeBookmark();
    /// Asks the service for the comic's state once and settles every change of unknown fate it
    /// holds; the others stay pending.
    QCoro::Task<void> checkChanges();
    /// The folders the bookmark sheet offers: the first page only. A failure keeps the folders
    /// fetched before and says why in bookmarkFoldersError.
    QCoro::Task<void> loadBookmarkFolders();

Q_SIGNALS:
    void comicChanged();
    void creatorChanged();
    void userStateChanged();
    void episodesReplaced();
    void episodesAppended(qsizetype from, qsizetype count);
    void isLoadingChanged();
    void errorChanged();
    void episodesNextTokenChanged();
    void isLoadingMoreEpisodesChanged();
    void similarComicsChanged();
    void bookmarkFoldersChanged();
    void bookmarkFoldersStateChanged();
    void latestCommentsChanged();
    void commentsTotalCountChanged();
    void sponsoredAdChanged();
    /// The episodes were replaced or extended.
    void episodesChanged();
    void readingProgressChanged();
    void actionErrorChanged();
    void sectionsChanged();
    void changeFateChanged();

private:
    /// The six values a reaction or bookmark action may change.
    struct Reactions {
        bool isLiked = false;
        bool isTolimo = false;
        bool isBookmarked = false;
        qint64 totalLikes = 0;
        qint64 totalTolimo = 0;
        qint64 totalBookmarks = 0;
    };
    Reactions currentReactions() const;
    void writeReactions(const Reactions& values);
    /// Puts back, from `before`, only the values this action changed (`before` differs from
    /// `after`); whatever other actions changed meanwhile stays.
    void restoreChanged(const Reactions& before, const Reactions& after);
    /// Writes `values` into just the fields this action changed (`before` differs from `after`).
    void restoreChanged(const Reactions& values, const Reactions& before, const Reactions& after);
    QCoro::Task<void> toggleReaction(comicdetail::ComicReaction tapped);
    /// A change not confirmed yet: its values before and after, and for a bookmark moved, the
    /// folder it went to.
    struct PendingChange {
        Reactions before;
        Reactions after;
        std::optional<QString> movedTo;
    };
    /// Sends `job` in the comic's lane. A refused request puts back what the action changed and
    /// says so; one whose fate is unknown stays as chosen until the service's state settles it.
    /// `write` is what the outbox keeps of it until the service confirms it.
    QCoro::Task<void> send(ComicRequestLanes::Job job, PendingChange change, Outbox::Write write);
    /// The page's own write is settled: it leaves the outbox.
    void dropKept(const Outbox::Kept& kept);
    /// The comic's writes the outbox keeps that this page did not make (an earlier run's, not
    /// sent yet), oldest first.
    QList<Outbox::Write> keptElsewhere() const;
    /// Shows the writes kept elsewhere over the state just loaded, as the reader chose them.
    void showKeptElsewhere();
    /// The outbox's writes of this comic came or went.
    void keptChanged();
    /// Whether the service's values hold what a change from `before` to `after` asked for.
    static bool holds(const Reactions& service, const Reactions& before, const Reactions& after);
    /// Whether the service's state, as the last load or check read it, holds the change.
    bool holds(const PendingChange& change) const;
    static Reactions reactionsOf(const UserState& held, const Comic& comic);
    /// Puts the reader's choices of the changes still pending back over a state just loaded.
    void keepPendingChoices();
    /// Reads the comic's state on the service into m_heldByService; false when it did not answer.
    QCoro::Task<bool> readServiceState();

    void setComic(std::optional<Comic> comic);
    void setCreator(std::optional<Creator> creator);
    void setUserState(std::optional<UserState> state);
    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    void setSimilarComics(QList<Comic> comics);
    void setBookmarkFolders(QList<BookmarkFolder> folders);
    void setBookmarkFoldersState(bool loading, QString error);
    void setLatestComments(QList<Comment> comments);
    void setCommentsTotalCount(qint64 count);
    void setSponsoredAd(std::optional<Ad> ad);

    /// A section of the page whose list is fetched on its own.
    struct Section {
        ErrorText error;
        bool retrying = false;
    };
    /// A section's fetch failed: an error with Retry where it has nothing to show, the shared
    /// notice where it keeps what it shows.
    void sectionFailed(Section& section, bool hasRows, const std::exception_ptr& failure);
    void setSection(Section& section, ErrorText error, bool retrying);
    void applyFirstEpisodes(EpisodesListData page);
    QCoro::Task<void> reloadEpisodes();
    QCoro::Task<void> reloadSimilar();
    QCoro::Task<void> reloadComments();

    std::optional<Comic> m_comic;
    std::optional<Creator> m_creator;
    std::optional<UserState> m_userState;
    QList<Episode> m_episodes;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    bool m_errorIsNotFound = false;
    QList<Comic> m_similarComics;
    QList<BookmarkFolder> m_bookmarkFolders;
    bool m_isLoadingBookmarkFolders = true;
    QString m_bookmarkFoldersError;
    QList<Comment> m_latestComments;
    qint64 m_commentsTotalCount = 0;
    std::optional<Ad> m_sponsoredAd;
    QVariantMap m_comicData;
    bool m_loadStartedBeforeShown = false;
    ActionError m_actionError { this, [this] { Q_EMIT actionErrorChanged(); } };
    Reactions m_heldByService; // as the last load or check read it
    QHash<quint64, PendingChange> m_pendingChanges; // by change
    QSet<QString> m_ownKept; // the outbox's ids of this page's writes not settled yet
    QList<Outbox::Write> m_keptElsewhere; // as shown since the last load
    bool m_keeping = false; // handing a write of its own to the outbox
    // The folders of pending moves whose bookmarks, as the last check read them, list the comic.
    QSet<QString> m_foldersHolding;
    quint64 m_lastPendingChange = 0;
    Section m_episodesSection;
    Section m_similarSection;
    Section m_commentsSection;
    // The strip's next pages: its token, the page on its way, the failed page the footer shows.
    PageCursor m_episodePages { false, { {}, [this] { Q_EMIT isLoadingMoreEpisodesChanged(); },
        [this] { Q_EMIT episodesNextTokenChanged(); }, [this] { Q_EMIT sectionsChanged(); } } };

    const QString m_comicId;
    const ComicDetailDependencies m_dependencies;
    const ReadingProgressStore m_progressStore;

    RecordListModel* m_episodeModel;
    RecordListModel* m_similarModel;
    RecordListModel* m_commentModel;

    QVariantMap episodeRow(const Episode& episode, const QSet<QString>& read) const;

    morvi::Generation m_loads;   // a reload replaces the running load
    morvi::Generation m_folders; // only the newest folder fetch is applied
    morvi::Generation m_lifetime; // actions: dropped only when the page goes
    // Last, so it goes first: its checks and settlements touch the page.
    UnconfirmedWrites m_unconfirmed { m_actionError, [this] { return readServiceState(); },
        [this] { Q_EMIT changeFateChanged(); } };
};

} // namespace morvi
