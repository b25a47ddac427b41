/*
 * Loads a comic page, keeps its state for QML and sends the reader's reactions and bookmarks. A
 * load starts five fetches together and applies their results in one step, and each list section
 * can also be reloaded alone. A reaction or bookmark is shown at once, kept in the outbox, then
 * run in a request lane. A definite failure undoes it, while an unknown outcome leaves it pending
 * until the service's own state settles it. Tickets drop answers that arrive after a newer load or
 * after the page is gone, so members may be touched only once the ticket has been checked.
 */
#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"

#include "Morvi_Comic/Common/ComicMetadata.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Common/CommentCellRules.h"

#include "Morvi_Comic/ComicDetail/ComicDetailRules.h"

#include "MorviKit/Records/MorCode.h"

#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/CommentServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/RecommendationServiceProtocol.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <stdexcept>

namespace morvi {

namespace {

// The five fetches of a load. Each keeps its service alive, touches nothing of the page and
// turns any failure into "nothing", so they can run on after the page is gone.

// The detail, or why it did not come: what the page says depends on it.
struct FetchedDetail {
    // Set only when the service answered; otherwise failure holds the exception. load() tests this
    // field first and reads failure only when it is empty.
    std::optional<ComicDetailData> detail;
    std::exception_ptr failure;
};

// Service and id are taken by value, so the coroutine frame owns them across the suspension. A
// reference to a member of the page would dangle if the page went away while the request was out.
QCoro::Task<FetchedDetail> fetchDetail(std::shared_ptr<ComicServiceProtocol> service, QString id)
{
    FetchedDetail fetched;
    try {
        fetched.detail = co_await service->getComic(id);
    } catch (...) {
        // The exception travels as a value, so awaiting the task does not throw for a failed
        // request and load() can still collect the other four results.
        fetched.failure = std::current_exception();
    }
    co_return fetched;
}

// A section's list, or why it did not come: a failure is shown, never taken for an empty list.
template <typename T>
struct Fetched {
    // Both fields can be empty at once: fetchComments() returns that when there is no comment
    // service, and load() then leaves the comments section as it is.
    std::optional<T> value;
    std::exception_ptr failure;
};

// The sort order is passed in, not read here, because the user defaults are reached through the
// page. Both callers pass no token, which asks for the first page.
QCoro::Task<Fetched<EpisodesListData>> fetchEpisodes(
    std::shared_ptr<EpisodeServiceProtocol> service, QString id, std::optional<QString> token, QString sortOrder)
{
    Fetched<EpisodesListData> fetched;
    try {
        fetched.value = co_await service->listEpisodes(id, ComicDetailViewModel::episodePageSize, token, sortOrder);
    } catch (...) {
        fetched.failure = std::current_exception();
    }
    co_return fetched;
}

// Without a recommendation service there are no similar comics (an empty list, not a failure).
QCoro::Task<Fetched<QList<Comic>>> fetchSimilar(std::shared_ptr<RecommendationServiceProtocol> service, QString id)
{
    Fetched<QList<Comic>> fetched;
    if (!service) {
        // An empty list counts as a success, so the caller clears the section's error and shows no
        // similar comics instead of offering a retry.
        fetched.value = QList<Comic>();
        co_return fetched;
    }
    try {
        auto page = co_await service->getSimilarComics(id, ComicDetailViewModel::similarPageSize);
        fetched.value = std::move(page.comics);
    } catch (...) {
        fetched.failure = std::current_exception();
    }
    co_return fetched;
}

// Without a comment service: nothing, and no failure either.
QCoro::Task<Fetched<CommentsListData>> fetchComments(std::shared_ptr<CommentServiceProtocol> service, QString id)
{
    Fetched<CommentsListData> fetched;
    if (!service)
        co_return fetched;
    // Named, not temporaries: GCC 12 destroys temporaries inside a co_await expression twice.
    const QString targetType = QStringLiteral("comic");
    const std::optional<QString> noToken;
    const std::optional<CommentSort> serverOrder;
    try {
        fetched.value = co_await service->listComments(targetType, id, ComicDetailViewModel::latestCommentsCount,
            noToken, serverOrder);
    } catch (...) {
        fetched.failure = std::current_exception();
    }
    co_return fetched;
}

QCoro::Task<std::optional<Ad>> fetchAd(std::shared_ptr<AdServiceProtocol> service)
{
    const QString zone = QString::fromLatin1(ComicDetailViewModel::adZone);
    try {
        co_return co_await service->fetchAd(zone);
    } catch (...) {
        // The reason is dropped here, unlike in the other fetches: a missing ad is no error to the
        // reader, and load() simply stores no ad.
        co_return std::nullopt;
    }
}

struct FetchedFolders {
    std::optional<FoldersListData> page;
    std::exception_ptr failure;
};

// Asks for one page of folders, without a token, and the token of a following page is not used by
// the caller. A list longer than bookmarkFoldersPageSize is therefore shown up to that size.
QCoro::Task<FetchedFolders> fetchFolders(std::shared_ptr<BookmarkServiceProtocol> service)
{
    const std::optional<QString> firstPage;
    FetchedFolders fetched;
    try {
        fetched.page = co_await service->listFolders(ComicDetailViewModel::bookmarkFoldersPageSize, firstPage);
    } catch (...) {
        fetched.failure = std::current_exception();
    }
    co_return fetched;
}

// An exception_ptr can't be inspected directly, so it is rethrown to learn its type. A null
// pointer, another exception type or an APIError of another kind all give false.
bool isNotFound(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::NotFound;
    } catch (...) {
    }
    return false;
}

// The template argument is spelled out because std::max needs both operands to have one type, and
// the literal 0 is an int.
qint64 atLeastZero(qint64 value) { return std::max<qint64>(value, 0); }

/// A write confirmed leaves the outbox, whether or not its page is still there to see it.
QCoro::Task<void> confirmed(QCoro::Task<void> sending, std::shared_ptr<Outbox> outbox, Outbox::Kept kept)
{
    // If sending throws, the exception leaves from here and the removal below is skipped, so the
    // write stays in the outbox until send() has judged the failure.
    co_await std::move(sending);
    if (outbox)
        outbox->remove(kept);
}

QStringList strings(const QList<QString>& list) { return QStringList(list); }

// The keys must match the roles given to m_similarModel in the constructor. similarComicList()
// hands out the same maps, so a renamed key changes both.
QVariantMap comicRow(const Comic& comic)
{
    return {
        { QStringLiteral("comicId"), comic.id },
        { QStringLiteral("title"), comic.title },
        { QStringLiteral("authors"), strings(comic.authors) },
        { QStringLiteral("thumbnailUrl"), comic.thumbnailUrl },
    };
}

/// What a compact comment cell reads: the comment's own reactions, no replies.
QVariantMap commentRow(const Comment& comment)
{
    // The keys are the roles of m_commentModel. The last four roles that concern replies and busy
    // state get fixed values, so a cell shared with a fuller comment list still finds each role it
    // reads.
    return {
        { QStringLiteral("commentId"), comment.id },
        { QStringLiteral("displayName"), comment.user.displayName },
        { QStringLiteral("handle"), handleText(comment.user.username) },
        { QStringLiteral("avatarUrl"), comment.user.avatarUrl },
        { QStringLiteral("content"), comment.content },
        { QStringLiteral("createdAt"), comment.createdAt },
        { QStringLiteral("isLiked"), comment.isLiked },
        { QStringLiteral("likeCount"), comment.totalLikes },
        { QStringLiteral("isTolimo"), comment.isTolimo },
        { QStringLiteral("tolimoCount"), comment.totalTolimo },
        { QStringLiteral("reactionBusy"), false },
        { QStringLiteral("repliesLabel"), QString() },
        { QStringLiteral("replies"), QVariantList() },
    };
}

} // namespace

// The role names listed for the three models are the contract with episodeRow(), comicRow() and
// commentRow(): a role added here needs its key there too. The models are children of this object
// and go away with it.
ComicDetailViewModel::ComicDetailViewModel(QString comicId, ComicDetailDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_comicId(std::move(comicId))
    , m_dependencies(std::move(dependencies))
    , m_progressStore(*m_dependencies.userDefaults, m_dependencies.progressAccount)
    , m_episodeModel(new RecordListModel({ "episodeId", "title", "order", "pagesCount", "thumbnailUrl", "isRead" }, this))
    , m_similarModel(new RecordListModel({ "comicId", "title", "authors", "thumbnailUrl" }, this))
    , m_commentModel(new RecordListModel(
          { "commentId", "displayName", "handle", "avatarUrl", "content", "createdAt", "isLiked", "likeCount", "isTolimo",
              "tolimoCount", "reactionBusy", "repliesLabel", "replies" },
          this))
{
    if (!m_dependencies.comicService || !m_dependencies.episodeService || !m_dependencies.adService
        || !m_dependencies.userDefaults || !m_dependencies.requestLanes)
        throw std::invalid_argument("a comic page needs its comic, episode and ad services and the user defaults");
    // Without a bookmark service no sheet is offered, so no folders are ever on their way.
    m_isLoadingBookmarkFolders = m_dependencies.bookmarkService != nullptr;
    // The outbox is shared by the pages, so a change is passed on only when its subject is this
    // comic's id. With this object as the connection's context, the handler is disconnected when
    // the page is destroyed.
    if (m_dependencies.outbox) {
        connect(m_dependencies.outbox.get(), &Outbox::changed, this, [this](const QString& subject) {
            if (subject == m_comicId)
                keptChanged();
        });
    }
    // Section errors are kept as their keys; a new language changes their texts.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this,
        &ComicDetailViewModel::sectionsChanged);
}

ComicDetailViewModel::~ComicDetailViewModel() = default;

// ---- for QML ----

QVariantMap ComicDetailViewModel::creatorData() const
{
    // Before the first successful load the map is empty, so QML sees undefined for the keys
    // instead of blank strings.
    if (!m_creator)
        return {};
    return {
        { QStringLiteral("id"), m_creator->id },
        { QStringLiteral("displayName"), m_creator->displayName },
        { QStringLiteral("username"), m_creator->username },
        { QStringLiteral("avatarUrl"), m_creator->avatarUrl },
    };
}

QString ComicDetailViewModel::continueEpisodeId() const
{
    const auto progress = readingProgress();
    return progress ? progress->episodeId : QString();
}

// Gives 0 when there is no position at all, so a caller must look at continueEpisodeId() to tell
// whether there is anything to continue.
qint64 ComicDetailViewModel::continueEpisodeOrder() const
{
    const auto progress = readingProgress();
    return progress ? progress->episodeOrder : 0;
}

AdPresentation ComicDetailViewModel::sponsoredAdPresentation() const
{
    return m_sponsoredAd ? AdPresentation(*m_sponsoredAd) : AdPresentation();
}

QVariantList ComicDetailViewModel::bookmarkFolderList() const
{
    QVariantList folders;
    for (const BookmarkFolder& folder : m_bookmarkFolders)
        folders.append(QVariantMap { { QStringLiteral("id"), folder.id }, { QStringLiteral("name"), folder.name },
            { QStringLiteral("isDefault"), folder.isDefault } });
    return folders;
}

// The set of read ids is passed in so that a caller building many rows asks the progress store
// once, not once per row.
QVariantMap ComicDetailViewModel::episodeRow(const Episode& episode, const QSet<QString>& read) const
{
    return {
        { QStringLiteral("episodeId"), episode.id },
        { QStringLiteral("title"), episode.title },
        { QStringLiteral("order"), episode.order },
        { QStringLiteral("pagesCount"), episode.pagesCount },
        { QStringLiteral("thumbnailUrl"), episode.thumbnailUrl },
        { QStringLiteral("isRead"), read.contains(episode.id) },
    };
}

// Updates only the isRead role in place, so the rows are not replaced. The signal goes out as well
// because the position to continue from comes from the same store and may have moved too.
void ComicDetailViewModel::refreshReadingState()
{
    const QSet<QString> read = m_progressStore.readEpisodeIDs(m_comicId);
    m_episodeModel->updateEach("isRead", [&](const QVariantMap& row) {
        return read.contains(row.value(QStringLiteral("episodeId")).toString());
    });
    Q_EMIT readingProgressChanged();
}

QVariantMap ComicDetailViewModel::heroLayout(qreal paneWidth, qreal paneHeight)
{
    const comicdetail::HeroLayout layout = comicdetail::heroLayout(paneWidth, paneHeight);
    return { { QStringLiteral("wide"), layout.wide }, { QStringLiteral("bandHeight"), layout.bandHeight },
        { QStringLiteral("coverHeight"), layout.coverHeight }, { QStringLiteral("twoColumns"), layout.twoColumns } };
}

// The page count is looked up in the episodes loaded so far. An episode on a page not yet loaded
// therefore opens the reader with a count of 0.
QVariantMap ComicDetailViewModel::readerArguments(const QString& episodeId) const
{
    return comicdetail::readerArguments(episodeId, m_episodes, *m_dependencies.userDefaults);
}

QString ComicDetailViewModel::shareReference() const
{
    return m_comic ? comicdetail::shareReference(*m_comic) : QString();
}

// canShare() is asked first, so shareUrlBuilder is called only when sharing is possible.
// FullyEncoded percent-encodes the result, so a title or id with spaces or non-ASCII letters can
// be pasted as plain text.
QString ComicDetailViewModel::shareUrl() const
{
    if (!canShare())
        return {};
    return m_dependencies.shareUrlBuilder(shareReference()).toString(QUrl::FullyEncoded);
}

QVariantList ComicDetailViewModel::similarComicList() const
{
    QVariantList list;
    for (const Comic& comic : m_similarComics)
        list.append(comicRow(comic));
    return list;
}

// A value that does not convert to a number counts as 0, as QVariant defines it. Without a
// formatter from the dependencies the number is written out in full in the system locale, for
// example 12345 as "12,345" in US English.
QString ComicDetailViewModel::compactNumber(const QVariant& value) const
{
    const qint64 number = value.toLongLong();
    if (m_dependencies.compactNumber)
        return m_dependencies.compactNumber(number);
    return QLocale::system().toString(number);
}

// Read from the user defaults at each call and not cached, so a choice made on another screen
// applies to the next request. With nothing stored the order is "desc".
QString ComicDetailViewModel::episodeSortOrder() const
{
    return m_dependencies.userDefaults->string(QString::fromLatin1(episodeSortOrderKey))
        .value_or(QStringLiteral("desc"));
}

// Computed at each call from the device's store and the loaded user state. Whatever changes either
// of them has to emit readingProgressChanged, as setUserState() and refreshReadingState() do.
std::optional<ReadingProgressStore::Progress> ComicDetailViewModel::readingProgress() const
{
    return comicdetail::chooseReadingProgress(m_progressStore.get(m_comicId), m_userState);
}

// ---- load ----

void ComicDetailViewModel::startLoadBeforeShown()
{
    // Tells appeared() that a load is already on its way. It is set before load() runs, since a
    // coroutine executes up to its first suspension within the call.
    m_loadStartedBeforeShown = true;
    (void)load();
}

// The first appearance after startLoadBeforeShown() only consumes the flag, which avoids fetching
// everything twice. Later appearances find it false and load again, so coming back to the page
// refreshes it.
void ComicDetailViewModel::appeared()
{
    if (std::exchange(m_loadStartedBeforeShown, false))
        return;
    (void)load();
}

QCoro::Task<void> ComicDetailViewModel::load()
{
    // The loading flag and the cleared error come before the fetches, so a page without a comic
    // shows its waiting state at once. The new ticket then makes the results of an earlier load
    // obsolete.
    setLoading(true);
    setError(std::nullopt);
    auto ticket = m_loads.next();

    // All five start before the first is awaited.
    auto detailTask = fetchDetail(m_dependencies.comicService, m_comicId);
    auto episodesTask = fetchEpisodes(m_dependencies.episodeService, m_comicId, std::nullopt, episodeSortOrder());
    auto similarTask = fetchSimilar(m_dependencies.recommendationService, m_comicId);
    auto commentsTask = fetchComments(m_dependencies.commentService, m_comicId);
    auto adTask = fetchAd(m_dependencies.adService);

    // The results are awaited one after the other, but as all five requests are already running
    // the wait is about that of the slowest, not their sum. An empty result means the ticket no
    // longer counts: the method returns without touching the loading flag, which by then belongs
    // to the newer load.
    auto detail = co_await morvi::guarded(ticket, std::move(detailTask));
    if (!detail)
        co_return;
    auto episodes = co_await morvi::guarded(ticket, std::move(episodesTask));
    if (!episodes)
        co_return;
    auto similar = co_await morvi::guarded(ticket, std::move(similarTask));
    if (!similar)
        co_return;
    auto comments = co_await morvi::guarded(ticket, std::move(commentsTask));
    if (!comments)
        co_return;
    auto ad = co_await morvi::guarded(ticket, std::move(adTask));
    if (!ad)
        co_return;

    // Applied in one step, in this order.
    setSponsoredAd(std::move(*ad));
    // Comes before the detail is examined, so that the failure paths below, which return early,
    // also end the loading state.
    setLoading(false);
    if (!detail->detail) {
        const ErrorText failed = loadErrorText(detail->failure, ErrorText(QT_TRANSLATE_NOOP("Morvi", "Comic not found.")));
        // A reload that could not reach the comic keeps the page on screen and says so; a comic
        // the service no longer has is gone, page and all.
        if (m_comic && !isNotFound(detail->failure)) {
            // The error goes to the transient action error, not to the page's own error, so the
            // comic stays visible. The sections are left alone too, although their fetches may
            // have succeeded.
            m_actionError.set(failed);
            co_return;
        }
        // Set before setError() so that whoever reacts to errorChanged already reads the matching
        // value. The error was cleared when the load began, so a repeated failure with the same
        // text is announced again.
        m_errorIsNotFound = isNotFound(detail->failure);
        setError(failed.text());
        co_return;
    }
    ComicDetailData& loaded = *detail->detail;
    // Must be read before the moves below empty loaded.comic and loaded.userState. It is the
    // service's bare answer, without the reader's pending choices, and it is what settles them.
    m_heldByService = reactionsOf(loaded.userState, loaded.comic);
    setComic(std::move(loaded.comic));
    setCreator(std::move(loaded.creator));
    setUserState(std::move(loaded.userState));
    // What the service holds now settles a change whose fate was unknown; one it does not hold
    // yet stays as the reader chose it.
    m_unconfirmed.settleHeld();
    // These two calls lay unsettled changes over the fresh state: first the ones this page sent,
    // then the ones other pages or earlier runs left in the outbox. They must follow the setters,
    // which would otherwise overwrite the choices with the service's older values.
    keepPendingChoices();
    showKeptElsewhere();
    if (episodes->value)
        applyFirstEpisodes(std::move(*episodes->value));
    else
        sectionFailed(m_episodesSection, !m_episodes.isEmpty(), episodes->failure);
    if (similar->value) {
        setSection(m_similarSection, {}, false);
        setSimilarComics(std::move(*similar->value));
    } else {
        sectionFailed(m_similarSection, !m_similarComics.isEmpty(), similar->failure);
    }
    if (comments->value) {
        setSection(m_commentsSection, {}, false);
        setLatestComments(std::move(comments->value->comments));
        setCommentsTotalCount(comments->value->totalCount);
    } else if (comments->failure) {
        // Not a plain else: with neither a value nor a failure there is no comment service, and
        // then no error should appear.
        sectionFailed(m_commentsSection, !m_latestComments.isEmpty(), comments->failure);
    }
}

// Makes this page the whole list, dropping further pages loaded before. When the records are equal
// to those shown, the rows are kept and only their read marks are refreshed, so the model is not
// reset for nothing.
void ComicDetailViewModel::applyFirstEpisodes(EpisodesListData page)
{
    setSection(m_episodesSection, {}, false);
    // A next page asked for before this load belongs to the list being replaced, and so does a
    // failed one.
    m_episodePages.reset();
    if (m_episodes != page.episodes) {
        m_episodes = std::move(page.episodes);
        const QSet<QString> read = m_progressStore.readEpisodeIDs(m_comicId);
        QList<QVariantMap> rows;
        for (const Episode& episode : std::as_const(m_episodes))
            rows.append(episodeRow(episode, read));
        // The model is filled before the signals go out, so a handler of episodesReplaced finds
        // the new rows. The token is stored last, after the reset above has forgotten the old
        // list's cursor.
        m_episodeModel->replace(std::move(rows));
        Q_EMIT episodesReplaced();
        Q_EMIT episodesChanged();
    } else {
        refreshReadingState();
    }
    m_episodePages.setNextToken(std::move(page.nextPageToken));
}

// Compares both fields first, so a repeated state sends no signal. All three sections share
// sectionsChanged, which makes each needless emission a re-read of every section's texts.
void ComicDetailViewModel::setSection(Section& section, ErrorText error, bool retrying)
{
    if (section.error == error && section.retrying == retrying)
        return;
    section.error = std::move(error);
    section.retrying = retrying;
    Q_EMIT sectionsChanged();
}

// Rows already shown are worth more than an error in their place: they stay, and the failure is
// reported as an action error. Only an empty section turns into an error with its retry. Either
// way retrying ends.
void ComicDetailViewModel::sectionFailed(Section& section, bool hasRows, const std::exception_ptr& failure)
{
    if (hasRows) {
        setSection(section, {}, false);
        m_actionError.set(loadErrorText(failure));
    } else {
        setSection(section, loadErrorText(failure), false);
    }
}

// A second tap while a retry is running is ignored. The method takes the current ticket instead of
// a new one, so retrying one section does not cancel a load in progress or the retry of another
// section.
QCoro::Task<void> ComicDetailViewModel::reloadEpisodes()
{
    if (m_episodesSection.retrying)
        co_return;
    // A full load started meanwhile answers for every section.
    auto ticket = m_loads.current();
    // The old error is passed along again, so its text stays in place while the retry runs.
    setSection(m_episodesSection, m_episodesSection.error, true);
    auto task = fetchEpisodes(m_dependencies.episodeService, m_comicId, std::nullopt, episodeSortOrder());
    auto fetched = co_await morvi::guarded(ticket, std::move(task));
    if (!fetched)
        co_return;
    if (fetched->value)
        applyFirstEpisodes(std::move(*fetched->value));
    else
        sectionFailed(m_episodesSection, !m_episodes.isEmpty(), fetched->failure);
}

// Follows reloadEpisodes(), with its own retrying flag, so the sections can be retried side by
// side.
QCoro::Task<void> ComicDetailViewModel::reloadSimilar()
{
    if (m_similarSection.retrying)
        co_return;
    auto ticket = m_loads.current();
    setSection(m_similarSection, m_similarSection.error, true);
    auto task = fetchSimilar(m_dependencies.recommendationService, m_comicId);
    auto fetched = co_await morvi::guarded(ticket, std::move(task));
    if (!fetched)
        co_return;
    if (fetched->value) {
        setSection(m_similarSection, {}, false);
        setSimilarComics(std::move(*fetched->value));
    } else {
        sectionFailed(m_similarSection, !m_similarComics.isEmpty(), fetched->failure);
    }
}

QCoro::Task<void> ComicDetailViewModel::reloadComments()
{
    if (m_commentsSection.retrying)
        co_return;
    auto ticket = m_loads.current();
    // Marks the section as busy before the request is made, which is what the check at the top
    // relies on to refuse a second tap.
    setSection(m_commentsSection, m_commentsSection.error, true);
    auto task = fetchComments(m_dependencies.commentService, m_comicId);
    auto fetched = co_await morvi::guarded(ticket, std::move(task));
    if (!fetched)
        co_return;
    if (fetched->value) {
        setSection(m_commentsSection, {}, false);
        setLatestComments(std::move(fetched->value->comments));
        setCommentsTotalCount(fetched->value->totalCount);
    } else {
        sectionFailed(m_commentsSection, !m_latestComments.isEmpty(), fetched->failure);
    }
}

// Hands the paging cursor two functions: one that requests the page for a token, and one that adds
// a received page to the list. applyFirstEpisodes() resets the same cursor, which is how a page
// requested for a replaced list is kept out of the new one.
QCoro::Task<void> ComicDetailViewModel::loadMoreEpisodes()
{
    // Read again at each page: the full episode list may have changed the order meanwhile.
    auto fetch = [service = m_dependencies.episodeService, id = m_comicId, order = episodeSortOrder()](
                     std::optional<QString> token) {
        return service->listEpisodes(id, episodePageSize, std::move(token), order);
    };
    // A failure keeps the token: the cursor keeps the failed page, which the footer shows with
    // Retry.
    auto paging = m_episodePages.nextPage<EpisodesListData>(
        std::move(fetch), {},
        [this](EpisodesListData& page) {
            // Appended as received: no de-duplication, no re-sorting.
            const qsizetype from = m_episodes.size();
            // Both numbers are taken before the append. With 40 episodes loaded and a page of 20,
            // episodesAppended carries 40 and 20: the index of the first new row and how many
            // follow.
            const qsizetype count = page.episodes.size();
            // An empty page changes neither the records nor the model and sends no signal.
            if (count == 0)
                return false;
            const QSet<QString> read = m_progressStore.readEpisodeIDs(m_comicId);
            QList<QVariantMap> rows;
            for (const Episode& episode : std::as_const(page.episodes))
                rows.append(episodeRow(episode, read));
            // The records and the model rows grow together and in the same order, so an index
            // means the same episode in both. The signals follow once both are done.
            m_episodes.append(page.episodes);
            m_episodeModel->append(std::move(rows));
            Q_EMIT episodesAppended(from, count);
            Q_EMIT episodesChanged();
            return true;
        },
        {});
    co_await std::move(paging);
}

// ---- reactions and bookmarks ----

ComicDetailViewModel::Reactions ComicDetailViewModel::currentReactions() const
{
    return { m_userState->isLiked, m_userState->isTolimo, m_userState->isBookmarked, m_comic->totalLikes,
        m_comic->totalTolimo, m_comic->totalBookmarks };
}

// Works on copies and goes through the setters. Editing m_comic in place would make setComic()
// find the values equal and skip both the rebuilt map and the signal. Totals are clamped at 0
// here, so the values shown can differ from the ones passed in.
void ComicDetailViewModel::writeReactions(const Reactions& values)
{
    UserState state = *m_userState;
    state.isLiked = values.isLiked;
    state.isTolimo = values.isTolimo;
    state.isBookmarked = values.isBookmarked;
    Comic comic = *m_comic;
    comic.totalLikes = atLeastZero(values.totalLikes);
    comic.totalTolimo = atLeastZero(values.totalTolimo);
    comic.totalBookmarks = atLeastZero(values.totalBookmarks);
    setUserState(std::move(state));
    setComic(std::move(comic));
}

// The plain undo: each field the action changed goes back to what it was before.
void ComicDetailViewModel::restoreChanged(const Reactions& before, const Reactions& after)
{
    restoreChanged(before, before, after);
}

// Takes fields from values only where before and after differ, and leaves the rest as they are
// now. If a like went from 10 to 11 and a bookmark was added while it was being sent, undoing the
// like resets isLiked and totalLikes to false and 10, and the bookmark stays. Writing the whole
// old state back would lose it.
void ComicDetailViewModel::restoreChanged(const Reactions& values, const Reactions& before, const Reactions& after)
{
    if (!m_userState || !m_comic)
        return;
    Reactions now = currentReactions();
    const auto restore = [](auto& field, const auto& value, const auto& was, const auto& wrote) {
        if (was != wrote)
            field = value;
    };
    restore(now.isLiked, values.isLiked, before.isLiked, after.isLiked);
    restore(now.isTolimo, values.isTolimo, before.isTolimo, after.isTolimo);
    restore(now.isBookmarked, values.isBookmarked, before.isBookmarked, after.isBookmarked);
    restore(now.totalLikes, values.totalLikes, before.totalLikes, after.totalLikes);
    restore(now.totalTolimo, values.totalTolimo, before.totalTolimo, after.totalTolimo);
    restore(now.totalBookmarks, values.totalBookmarks, before.totalBookmarks, after.totalBookmarks);
    writeReactions(now);
}

// Carries an already shown change to the service and deals with its three outcomes: confirmed,
// refused, or unknown. The caller must have applied the change first, since a refusal undoes it.
// The ticket is that of the page's lifetime and not of a load, so a reload meanwhile does not
// discard the answer.
QCoro::Task<void> ComicDetailViewModel::send(ComicRequestLanes::Job job, PendingChange change, Outbox::Write write)
{
    const Reactions before = change.before;
    const Reactions after = change.after;
    auto ticket = m_lifetime.current();
    // Kept on disk before it is even queued: a quit while it waits in its lane loses nothing.
    const std::shared_ptr<Outbox> outbox = m_dependencies.outbox;
    Outbox::Kept kept;
    if (outbox) {
        // Adding the write makes the outbox announce a change for this comic before its id is in
        // m_ownKept. Without the flag, keptChanged() could take the write for another page's and
        // start a reload.
        m_keeping = true;
        kept = outbox->add(write);
        m_keeping = false;
        m_ownKept.insert(kept.id);
    }
    // The wrapped job holds the outbox and the kept entry by value and no pointer to the page. A
    // write confirmed after the page has closed is therefore still taken out of the outbox.
    ComicRequestLanes::Job keptJob = [job = std::move(job), outbox, kept] { return confirmed(job(), outbox, kept); };
    // The lane depends on the comic and the kind of operation.
    const QString lane = comicoutbox::laneOf(m_comicId, write.operation);
    auto request = m_dependencies.requestLanes->run(lane, std::move(keptJob));
    std::exception_ptr failure;
    try {
        auto sent = co_await morvi::guarded(ticket, std::move(request));
        if (!sent)
            co_return;
        // By now confirmed() has taken the write out of the outbox, so forgetting its id can't
        // make it look like a write from elsewhere.
        m_ownKept.remove(kept.id);
        co_return;
    } catch (...) {
        // The failure is carried out of the handler because C++ forbids co_await inside a catch
        // block, and the unknown case below has to await.
        failure = std::current_exception();
    }
    // A definite failure means the change did not happen. It leaves the outbox, the fields it
    // changed go back, and the reader is told why.
    if (!isUnknownFate(failure)) {
        dropKept(kept);
        restoreChanged(before, after);
        m_actionError.set(failure);
        co_return;
    }
    // The request may have taken effect (the reply was lost or the time ran out, or the service
    // says it is already so): the page keeps the reader's choice, pending, until the service's
    // own state says whether it did.
    const quint64 id = ++m_lastPendingChange;
    // Stored under a fresh id so that several unsettled changes can coexist and each settles on
    // its own. The signal follows the insertion, since the pending getters read this map.
    m_pendingChanges.insert(id, change);
    Q_EMIT changeFateChanged();
    auto adding = m_unconfirmed.add({ [this, id] { return holds(m_pendingChanges.value(id)); },
        [this, id, before, after, kept](bool) {
            m_pendingChanges.remove(id);
            dropKept(kept);
            Q_EMIT changeFateChanged();
            // Only what this action changed is taken from the service; the rest may be another
            // action's.
            restoreChanged(m_heldByService, before, after);
        },
        failure });
    // Awaited under the lifetime ticket, so nothing after a closed page is resumed on its members.
    co_await morvi::guarded(ticket, std::move(adding));
}

// Tells whether the service shows what the change wanted, looking only at the flags it changed.
// Switching from Tolimo to Like changes two flags, so the service must report liked and not
// Tolimo; a bookmark is not looked at. Totals are ignored because other readers move them. A
// change that altered no flag can't be confirmed this way and gives false.
bool ComicDetailViewModel::holds(const Reactions& service, const Reactions& before, const Reactions& after)
{
    const bool changedAFlag = before.isLiked != after.isLiked || before.isTolimo != after.isTolimo
        || before.isBookmarked != after.isBookmarked;
    return changedAFlag && (before.isLiked == after.isLiked || service.isLiked == after.isLiked)
        && (before.isTolimo == after.isTolimo || service.isTolimo == after.isTolimo)
        && (before.isBookmarked == after.isBookmarked || service.isBookmarked == after.isBookmarked);
}

// Ends this page's claim on a write and removes the write itself, for changes that were refused or
// have been settled.
void ComicDetailViewModel::dropKept(const Outbox::Kept& kept)
{
    m_ownKept.remove(kept.id);
    if (m_dependencies.outbox)
        m_dependencies.outbox->remove(kept);
}

// Writes for this comic that this page object did not make, left by an earlier run or made by
// another page of the same comic. The ids in m_ownKept tell them apart.
QList<Outbox::Write> ComicDetailViewModel::keptElsewhere() const
{
    QList<Outbox::Write> writes;
    if (!m_dependencies.outbox)
        return writes;
    for (const Outbox::Write& write : m_dependencies.outbox->writesFor(m_comicId)) {
        if (!m_ownKept.contains(write.id))
            writes.append(write);
    }
    return writes;
}

// Shows writes still waiting in the outbox as if they had taken effect. The signal is sent before
// the early return because the pending getters read m_keptElsewhere, which may just have become
// empty.
void ComicDetailViewModel::showKeptElsewhere()
{
    m_keptElsewhere = keptElsewhere();
    Q_EMIT changeFateChanged();
    if (!m_userState || !m_comic || m_keptElsewhere.isEmpty())
        return;
    Reactions shown = currentReactions();
    for (const Outbox::Write& write : std::as_const(m_keptElsewhere)) {
        const QString& operation = write.operation;
        if (comicoutbox::isReaction(operation)) {
            const bool like = operation == comicoutbox::likeComic || operation == comicoutbox::unlikeComic;
            const bool wanted = operation == comicoutbox::likeComic || operation == comicoutbox::tolimoComic;
            // A write whose result is already shown is skipped, as toggling again would turn it
            // off. Past this check the flag is the opposite of what is wanted, so one toggle gives
            // the wanted state.
            if ((like ? shown.isLiked : shown.isTolimo) == wanted)
                continue;
            // Uses the rules of a tap so that the other reaction and both totals follow. With
            // Tolimo given and totals of 10 likes and 5 Tolimo, a kept likeComic shows liked, 11
            // and 4.
            const comicdetail::ReactionChange change
                = comicdetail::toggledReaction(like ? comicdetail::ComicReaction::Like : comicdetail::ComicReaction::Tolimo,
                    { shown.isLiked, shown.isTolimo, shown.totalLikes, shown.totalTolimo });
            shown.isLiked = change.after.isLiked;
            shown.isTolimo = change.after.isTolimo;
            shown.totalLikes = change.after.totalLikes;
            shown.totalTolimo = change.after.totalTolimo;
        } else if (comicoutbox::isBookmarkChange(operation)) {
            // Creating and moving both end with the comic bookmarked; only a deletion wants the
            // opposite. A kept move on a comic already bookmarked therefore changes nothing here.
            const bool wanted = operation != comicoutbox::deleteBookmark;
            if (shown.isBookmarked == wanted)
                continue;
            shown.isBookmarked = wanted;
            shown.totalBookmarks += wanted ? 1 : -1;
        }
    }
    // Written once after the loop, so each write builds on the result of the one before it and the
    // page is notified for the final state only.
    writeReactions(shown);
}

// Compares the ids last shown with those in the outbox now, in order, and reloads when they
// differ. Changes to this page's own writes leave both lists equal and cause no request. Before a
// comic is loaded nothing is started, since the load will read the outbox itself.
void ComicDetailViewModel::keptChanged()
{
    if (m_keeping)
        return;
    QList<QString> before;
    for (const Outbox::Write& write : std::as_const(m_keptElsewhere))
        before.append(write.id);
    QList<QString> now;
    for (const Outbox::Write& write : keptElsewhere())
        now.append(write.id);
    // A write of an earlier run was settled (or a page of the same comic made one): what the
    // service holds now is shown.
    if (before != now && m_comic)
        (void)load();
}

// Judges a pending change by what was last read from the service, not by what the page shows,
// which already includes the reader's choice. A move needs both the bookmark flag and its target
// folder among those found to list the comic.
bool ComicDetailViewModel::holds(const PendingChange& change) const
{
    // A move leaves every flag as it was: only the folder it went to can show it.
    if (change.movedTo)
        return m_heldByService.isBookmarked && m_foldersHolding.contains(*change.movedTo);
    return holds(m_heldByService, change.before, change.after);
}

// Puts the service's answer into the same form as currentReactions(), so the two can be compared
// and copied field by field.
ComicDetailViewModel::Reactions ComicDetailViewModel::reactionsOf(const UserState& held, const Comic& comic)
{
    return { held.isLiked, held.isTolimo, held.isBookmarked, comic.totalLikes, comic.totalTolimo, comic.totalBookmarks };
}

bool ComicDetailViewModel::reactionPending() const
{
    return likePending() || tolimoPending();
}

namespace {

// Gives false for an empty list, so a page without an outbox has nothing pending from elsewhere.
bool keptAny(const QList<Outbox::Write>& writes, const std::function<bool(const QString&)>& operation)
{
    return std::any_of(writes.cbegin(), writes.cend(), [&](const Outbox::Write& write) { return operation(write.operation); });
}

} // namespace

// Looks at changed flags for this page's own changes, so a switch from Tolimo to Like marks both
// reactions as pending. Writes from elsewhere are known only by operation, and there the switch
// marks just the like.
bool ComicDetailViewModel::likePending() const
{
    return std::any_of(m_pendingChanges.cbegin(), m_pendingChanges.cend(),
               [](const PendingChange& change) { return change.before.isLiked != change.after.isLiked; })
        || keptAny(m_keptElsewhere, [](const QString& operation) {
               return operation == comicoutbox::likeComic || operation == comicoutbox::unlikeComic;
           });
}

bool ComicDetailViewModel::tolimoPending() const
{
    return std::any_of(m_pendingChanges.cbegin(), m_pendingChanges.cend(),
               [](const PendingChange& change) { return change.before.isTolimo != change.after.isTolimo; })
        || keptAny(m_keptElsewhere, [](const QString& operation) {
               return operation == comicoutbox::tolimoComic || operation == comicoutbox::untolimoComic;
           });
}

bool ComicDetailViewModel::bookmarkPending() const
{
    return std::any_of(m_pendingChanges.cbegin(), m_pendingChanges.cend(),
               [](const PendingChange& change) {
                   // A move leaves isBookmarked as it was, so the folder is what reveals it as a
                   // pending bookmark change.
                   return change.before.isBookmarked != change.after.isBookmarked || change.movedTo.has_value();
               })
        || keptAny(m_keptElsewhere, [](const QString& operation) { return comicoutbox::isBookmarkChange(operation); });
}

// Writes each pending change's result over what a load has just set, but only in the fields it
// changed, totals included. If the service still says not liked, a pending like stays visible.
void ComicDetailViewModel::keepPendingChoices()
{
    for (const PendingChange& change : std::as_const(m_pendingChanges))
        restoreChanged(change.after, change.before, change.after);
}

// Refreshes the service's side of the comparison without altering what the page shows. It returns
// false when the comic or one of the folders could not be read, and then the values read earlier
// remain untouched.
QCoro::Task<bool> ComicDetailViewModel::readServiceState()
{
    auto ticket = m_lifetime.current();
    auto fetching = fetchDetail(m_dependencies.comicService, m_comicId);
    auto detail = co_await morvi::guarded(ticket, std::move(fetching));
    if (!detail || !detail->detail)
        co_return false;
    // A bookmark moved is held once its new folder lists the comic.
    QSet<QString> movedTo;
    // The folder ids are collected before anything is awaited, because m_pendingChanges may change
    // during a suspension and the loop would then walk a changed map. The set also makes two moves
    // to one folder cost one lookup.
    for (const PendingChange& change : std::as_const(m_pendingChanges)) {
        if (change.movedTo)
            movedTo.insert(*change.movedTo);
    }
    QSet<QString> holding;
    for (const QString& folder : std::as_const(movedTo)) {
        auto listing = comicoutbox::folderListsComic(m_dependencies.bookmarkService, folder, m_comicId);
        const auto listed = co_await morvi::guarded(ticket, std::move(listing));
        // Two levels of optional: the outer one is empty when the page is gone, the inner one when
        // the folder could not be read. An unread folder must not pass for one without the comic.
        if (!listed || !listed->has_value())
            co_return false;
        if (**listed)
            holding.insert(folder);
    }
    // Both members are stored together at the end, so holds() does not see new reactions beside
    // old folders.
    m_heldByService = reactionsOf(detail->detail->userState, detail->detail->comic);
    m_foldersHolding = std::move(holding);
    co_return true;
}

QCoro::Task<void> ComicDetailViewModel::checkChanges()
{
    co_await m_unconfirmed.checkNow();
}

// Shows the outcome of the tap at once and sends one request for it. Without a loaded comic and
// user state there is nothing to toggle, and the tap is ignored.
QCoro::Task<void> ComicDetailViewModel::toggleReaction(comicdetail::ComicReaction tapped)
{
    if (!m_userState || !m_comic)
        co_return;
    m_actionError.clear();
    const Reactions before = currentReactions();
    const comicdetail::ReactionChange change = comicdetail::toggledReaction(tapped,
        { before.isLiked, before.isTolimo, before.totalLikes, before.totalTolimo });
    // Starting from a copy keeps the bookmark fields equal in before and after, so neither an undo
    // nor a settlement of this reaction touches them.
    Reactions after = before;
    after.isLiked = change.after.isLiked;
    after.isTolimo = change.after.isTolimo;
    after.totalLikes = change.after.totalLikes;
    after.totalTolimo = change.after.totalTolimo;

    // One request switches the reaction: the service drops the other one itself.
    const auto service = m_dependencies.comicService;
    const QString id = m_comicId;
    // The jobs capture the service and the id, never this, because the lane may run them after the
    // page has closed. The operation names the same request for the outbox, so the two must be
    // chosen together.
    ComicRequestLanes::Job job;
    QString operation;
    switch (change.request) {
    case comicdetail::ReactionRequest::Like:
        job = [service, id] { return discardResult(service, service->likeComic(id)); };
        operation = comicoutbox::likeComic;
        break;
    case comicdetail::ReactionRequest::Unlike:
        job = [service, id] { return discardResult(service, service->unlikeComic(id)); };
        operation = comicoutbox::unlikeComic;
        break;
    case comicdetail::ReactionRequest::Tolimo:
        job = [service, id] { return discardResult(service, service->tolimoComic(id)); };
        operation = comicoutbox::tolimoComic;
        break;
    case comicdetail::ReactionRequest::Untolimo:
        job = [service, id] { return discardResult(service, service->untolimoComic(id)); };
        operation = comicoutbox::untolimoComic;
        break;
    }
    writeReactions(after);
    // The result is read back instead of using after, so the recorded change matches what
    // writeReactions() really stored after clamping.
    PendingChange pending { before, currentReactions(), std::nullopt };
    Outbox::Write write { operation, m_comicId, {}, {}, {} };
    auto sending = send(std::move(job), std::move(pending), std::move(write));
    co_await std::move(sending);
}

QCoro::Task<void> ComicDetailViewModel::toggleLike()
{
    co_await toggleReaction(comicdetail::ComicReaction::Like);
}

QCoro::Task<void> ComicDetailViewModel::toggleTolimo()
{
    co_await toggleReaction(comicdetail::ComicReaction::Tolimo);
}

// One entry for two requests: a comic not yet bookmarked gets a bookmark in the folder, and one
// that has it is moved there.
QCoro::Task<void> ComicDetailViewModel::addBookmark(QString folderId)
{
    // Without a bookmark service nothing could confirm the change, so none is shown.
    if (!m_userState || !m_comic || !m_dependencies.bookmarkService)
        co_return;
    m_actionError.clear();
    const Reactions before = currentReactions();
    Reactions after = before;
    ComicRequestLanes::Job job;
    const auto service = m_dependencies.bookmarkService;
    const QString id = m_comicId;
    std::optional<QString> movedTo;
    QString operation = comicoutbox::createBookmark;
    // For a move, after stays equal to before: the flag and the total don't change. A refused move
    // therefore has no field to undo, and movedTo is what allows an unclear one to be settled.
    if (before.isBookmarked) {
        movedTo = folderId;
        operation = comicoutbox::moveBookmark;
        // What an earlier check read of the folders says nothing of this move.
        m_foldersHolding.clear();
        job = [service, id, folderId] { return discardResult(service, service->moveBookmark(id, folderId)); };
    } else {
        // Only a new bookmark raises the total, for example from 7 to 8.
        after.isBookmarked = true;
        after.totalBookmarks += 1;
        job = [service, id, folderId] {
            return discardResult(service, service->createBookmark(id, std::optional<QString>(folderId)));
        };
    }
    writeReactions(after);
    PendingChange pending { before, currentReactions(), movedTo };
    Outbox::Write write { operation, m_comicId, folderId, {}, {} };
    auto sending = send(std::move(job), std::move(pending), std::move(write));
    co_await std::move(sending);
}

QCoro::Task<void> ComicDetailViewModel::removeBookmark()
{
    if (!m_userState || !m_comic || !m_dependencies.bookmarkService)
        co_return;
    m_actionError.clear();
    const Reactions before = currentReactions();
    Reactions after = before;
    after.isBookmarked = false;
    // May reach -1 when the service's total was already 0. writeReactions() shows 0, and since the
    // change is read back below as 0 to 0, an undo restores the flag and leaves the total alone.
    after.totalBookmarks -= 1;
    const auto service = m_dependencies.bookmarkService;
    const QString id = m_comicId;
    ComicRequestLanes::Job job = [service, id] { return discardResult(service, service->deleteBookmark(id)); };
    writeReactions(after);
    PendingChange pending { before, currentReactions(), std::nullopt };
    Outbox::Write write { comicoutbox::deleteBookmark, m_comicId, {}, {}, {} };
    auto sending = send(std::move(job), std::move(pending), std::move(write));
    co_await std::move(sending);
}

// Each call takes a new ticket, so when the sheet is opened twice in a row only the later answer
// is used. Without a bookmark service there is nothing to load.
QCoro::Task<void> ComicDetailViewModel::loadBookmarkFolders()
{
    if (!m_dependencies.bookmarkService)
        co_return;
    auto ticket = m_folders.next();
    // Also clears the error of an earlier attempt, while the folders already loaded stay in place.
    setBookmarkFoldersState(true, {});
    auto task = fetchFolders(m_dependencies.bookmarkService);
    auto fetched = co_await morvi::guarded(ticket, std::move(task));
    if (!fetched)
        co_return;
    if (fetched->page) {
        // The folders are set before loading ends. The other way round, the sheet would briefly
        // see a finished load with no folders.
        setBookmarkFolders(std::move(fetched->page->folders));
        setBookmarkFoldersState(false, {});
        co_return;
    }
    // The folders shown from before stay; with none, the sheet shows why, with Retry.
    setBookmarkFoldersState(false, loadErrorText(fetched->failure).text());
}

// Loading and error share one signal, so both are stored before it is sent and a handler sees a
// matching pair.
void ComicDetailViewModel::setBookmarkFoldersState(bool loading, QString error)
{
    if (m_isLoadingBookmarkFolders == loading && m_bookmarkFoldersError == error)
        return;
    m_isLoadingBookmarkFolders = loading;
    m_bookmarkFoldersError = std::move(error);
    Q_EMIT bookmarkFoldersStateChanged();
}

// ---- setters: equal values do not notify, except for the four fields without equality ----

void ComicDetailViewModel::setComic(std::optional<Comic> comic)
{
    // Equal records return early, which spares rebuilding the map and re-evaluating the bindings
    // on it after a reload that brought nothing new.
    if (m_comic == comic)
        return;
    m_comic = std::move(comic);
    // Cleared first, so setting no comic leaves an empty map. The derived texts below are computed
    // once here and not at each read from QML.
    m_comicData.clear();
    if (m_comic) {
        const Comic& c = *m_comic;
        m_comicData = {
            { QStringLiteral("id"), c.id },
            { QStringLiteral("morCode"), c.normalizedMorCode().value_or(QString()) },
            { QStringLiteral("title"), c.title },
            { QStringLiteral("authors"), strings(c.authors) },
            { QStringLiteral("description"), c.description },
            { QStringLiteral("translationTeams"), strings(c.translationTeams) },
            { QStringLiteral("categories"), strings(c.categories) },
            { QStringLiteral("tags"), strings(c.tags) },
            { QStringLiteral("languages"), strings(c.languages) },
            { QStringLiteral("finished"), c.finished },
            { QStringLiteral("totalEpisodes"), c.totalEpisodes },
            { QStringLiteral("totalPages"), c.totalPages },
            { QStringLiteral("totalReads"), c.totalReads },
            { QStringLiteral("totalBookmarks"), c.totalBookmarks },
            { QStringLiteral("totalLikes"), c.totalLikes },
            { QStringLiteral("totalTolimo"), c.totalTolimo },
            { QStringLiteral("thumbnailUrl"), c.thumbnailUrl },
            { QStringLiteral("categoryLine"), comicdetail::categoryLine(c.categories) },
            { QStringLiteral("dateText"), comicdetail::metaDateText(c.updatedAt, c.createdAt) },
            { QStringLiteral("tagItems"), comicdetail::comicDetailTagItems(c.tags) },
            { QStringLiteral("languageNames"), comicLanguageDisplayNames(c.languages) },
        };
    }
    Q_EMIT comicChanged();
}

// Notifies at each call, even for the same creator, so handlers should do no costly work.
void ComicDetailViewModel::setCreator(std::optional<Creator> creator)
{
    m_creator = std::move(creator);
    Q_EMIT creatorChanged();
}

// Also announces the reading progress, because readingProgress() weighs the service's summary in
// this state against the device's position.
void ComicDetailViewModel::setUserState(std::optional<UserState> state)
{
    m_userState = std::move(state);
    Q_EMIT userStateChanged();
    Q_EMIT readingProgressChanged();
}

// Repeated calls with the same value are silent, so a reload started during another one does not
// announce loading twice.
void ComicDetailViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ComicDetailViewModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void ComicDetailViewModel::setSimilarComics(QList<Comic> comics)
{
    // An unchanged list keeps its model rows, so a reload does not rebuild the cells of the
    // similar comics.
    if (m_similarComics == comics)
        return;
    m_similarComics = std::move(comics);
    QList<QVariantMap> rows;
    for (const Comic& comic : std::as_const(m_similarComics))
        rows.append(comicRow(comic));
    m_similarModel->replace(std::move(rows));
    Q_EMIT similarComicsChanged();
}

void ComicDetailViewModel::setBookmarkFolders(QList<BookmarkFolder> folders)
{
    if (m_bookmarkFolders == folders)
        return;
    m_bookmarkFolders = std::move(folders);
    Q_EMIT bookmarkFoldersChanged();
}

// Replaces all rows at each call without comparing. The model is filled before the signal, so a
// handler reads the new comments.
void ComicDetailViewModel::setLatestComments(QList<Comment> comments)
{
    m_latestComments = std::move(comments);
    QList<QVariantMap> rows;
    for (const Comment& comment : std::as_const(m_latestComments))
        rows.append(commentRow(comment));
    m_commentModel->replace(std::move(rows));
    Q_EMIT latestCommentsChanged();
}

// Kept apart from the latest comments because it is the service's total, while that list holds at
// most the few requested for the page.
void ComicDetailViewModel::setCommentsTotalCount(qint64 count)
{
    if (m_commentsTotalCount == count)
        return;
    m_commentsTotalCount = count;
    Q_EMIT commentsTotalCountChanged();
}

// An empty value takes the previous ad away, so a load whose ad request failed leaves no old ad
// standing.
void ComicDetailViewModel::setSponsoredAd(std::optional<Ad> ad)
{
    m_sponsoredAd = std::move(ad);
    Q_EMIT sponsoredAdChanged();
}

} // namespace morvi
