/*
 * Turns each service operation into plain forwarding: the override passes its arguments to a
 * public RecordedCall member and returns that call's task without awaiting it. The RecordedCall
 * stores the arguments, then answers, throws or suspends by the mode the test has set, so the
 * fakes hold no logic of their own. A QCoro task starts running when it is called, so the
 * arguments are recorded by the time the override returns, even if nobody awaits the result.
 * Operations are recorded separately, so nothing here tells the order of calls to two different
 * ones.
 */
#pragma once

// Recording fakes of every service interface, for view-model tests. Each operation is a
// RecordedCall named after it with "Calls" added: `fake.getComicCalls.answer(detail)`,
// `fake.getComicCalls.gate()` ... `.release(detail)` / `.fail(APIError::notFound())`,
// `fake.getComicCalls.arguments(0)`. Calls wait until released unless told otherwise.
//
// The shorter listComics forms are the interface's own and land in listComicsCalls with their
// absent filters, as they would in any implementation.

#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/AppUpdateServiceProtocol.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/CategoryServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/CommentServiceProtocol.h"
#include "MorviKit/Services/EngagementServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Services/RecommendationServiceProtocol.h"
#include "MorviKit/Services/SearchServiceProtocol.h"
#include "MorviKit/Services/TagServiceProtocol.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "fakes/RecordedCall.h"

namespace morvi::test {

using OptionalText = std::optional<QString>;

// Answers comic requests from the test's script. Ids are not looked at: whichever comic is asked
// for gets the next scripted reply, so a test that cares about the id has to check it through
// arguments().
class FakeComicService final : public ComicServiceProtocol {
public:
    // The order of the signature is the order of the recorded tuple: 0 page size, 1 page token, 2
    // sort, 3 category, 4 tags, 5 creator id, 6 author, 7 translation team. Changing it shifts the
    // std::get indexes that tests use, and the four plain optional texts could be swapped without
    // a compile error.
    RecordedCall<ComicsListData(qint64, OptionalText, std::optional<ComicSort>, OptionalText,
        std::optional<QStringList>, OptionalText, OptionalText, OptionalText)>
        listComicsCalls;
    RecordedCall<ComicDetailData(QString)> getComicCalls;
    RecordedCall<QString(QString)> resolveComicIdCalls;
    // Like and unlike have the same signature but separate records, so a test can tell which was
    // called and can hold one back while the other answers.
    RecordedCall<ComicLikeData(QString)> likeComicCalls;
    RecordedCall<ComicLikeData(QString)> unlikeComicCalls;
    RecordedCall<ComicTolimoData(QString)> tolimoComicCalls;
    RecordedCall<ComicTolimoData(QString)> untolimoComicCalls;

    using ComicServiceProtocol::listComics;
    // Overriding one overload hides the base's others of the same name. The using declaration
    // above brings them back, so a caller holding a FakeComicService can still use the shorter
    // forms.
    QCoro::Task<ComicsListData> listComics(qint64 pageSize, OptionalText pageToken, std::optional<ComicSort> sort,
        OptionalText category, std::optional<QStringList> tags, OptionalText creatorId, OptionalText author,
        OptionalText translationTeam) override
    {
        // The parameters are taken by value and moved on; RecordedCall then copies them into its
        // record before it answers or waits, so the record doesn't depend on the caller's
        // variables.
        return listComicsCalls(pageSize, std::move(pageToken), sort, std::move(category), std::move(tags),
            std::move(creatorId), std::move(author), std::move(translationTeam));
    }
    QCoro::Task<ComicDetailData> getComic(QString id) override { return getComicCalls(std::move(id)); }
    QCoro::Task<QString> resolveComicId(QString reference) override { return resolveComicIdCalls(std::move(reference)); }
    QCoro::Task<ComicLikeData> likeComic(QString id) override { return likeComicCalls(std::move(id)); }
    QCoro::Task<ComicLikeData> unlikeComic(QString id) override { return unlikeComicCalls(std::move(id)); }
    QCoro::Task<ComicTolimoData> tolimoComic(QString id) override { return tolimoComicCalls(std::move(id)); }
    QCoro::Task<ComicTolimoData> untolimoComic(QString id) override { return untolimoComicCalls(std::move(id)); }
};

class FakeEpisodeService final : public EpisodeServiceProtocol {
public:
    // Page token (2) and sort order (3) are both optional texts, so the compiler won't notice if
    // they are swapped. Unlike the comic list's sort, this order is text and not an enum.
    RecordedCall<EpisodesListData(QString, qint64, OptionalText, OptionalText)> listEpisodesCalls;
    RecordedCall<Episode(QString)> getEpisodeCalls;
    // The two counts are recorded as 1 for the episodes before and 2 for those after, both qint64,
    // so a test should use different numbers to tell them apart.
    RecordedCall<ReaderContext(QString, qint64, qint64)> getReaderContextCalls;
    // Despite the name, the first argument is an episode id, not a comic id.
    RecordedCall<ComicPagesListData(QString, qint64, OptionalText)> getComicPagesCalls;

    QCoro::Task<EpisodesListData> listEpisodes(QString comicId, qint64 pageSize, OptionalText pageToken,
        OptionalText sortOrder) override
    {
        return listEpisodesCalls(std::move(comicId), pageSize, std::move(pageToken), std::move(sortOrder));
    }
    QCoro::Task<Episode> getEpisode(QString id) override { return getEpisodeCalls(std::move(id)); }
    QCoro::Task<ReaderContext> getReaderContext(QString episodeId, qint64 beforeCount, qint64 afterCount) override
    {
        return getReaderContextCalls(std::move(episodeId), beforeCount, afterCount);
    }
    QCoro::Task<ComicPagesListData> getComicPages(QString episodeId, qint64 pageSize, OptionalText pageToken) override
    {
        return getComicPagesCalls(std::move(episodeId), pageSize, std::move(pageToken));
    }
};

class FakeSearchService final : public SearchServiceProtocol {
public:
    // Suited to stale replies: with searches for "a" and then "ab" waiting, releaseAt(1, ...)
    // answers "ab" first. That leaves "a" at index 0, and the next release() delivers its late
    // reply.
    RecordedCall<SearchResultsData(QString, SearchFilters, OptionalText)> searchCalls;
    RecordedCall<AutocompleteData(QString)> autocompleteCalls;
    // A missing query is recorded as std::nullopt, which differs from a query that is present but
    // empty.
    RecordedCall<FiltersData(OptionalText)> getFiltersCalls;

    QCoro::Task<SearchResultsData> search(QString query, SearchFilters filters, OptionalText pageToken) override
    {
        return searchCalls(std::move(query), std::move(filters), std::move(pageToken));
    }
    QCoro::Task<AutocompleteData> autocomplete(QString query) override { return autocompleteCalls(std::move(query)); }
    QCoro::Task<FiltersData> getFilters(OptionalText query) override { return getFiltersCalls(std::move(query)); }
};

class FakeCategoryService final : public CategoryServiceProtocol {
public:
    // answer() gives a copy of the same reply to each following call. If that reply names a next
    // page, every page will name it again, so paging is better scripted with one release() per
    // page.
    RecordedCall<CategoriesListData(qint64, OptionalText)> listCategoriesCalls;

    QCoro::Task<CategoriesListData> listCategories(qint64 pageSize, OptionalText pageToken) override
    {
        return listCategoriesCalls(pageSize, std::move(pageToken));
    }
};

class FakeTagService final : public TagServiceProtocol {
public:
    // Recorded as page size, page token, keyword; the last two share a type, so their order
    // matters when reading them back.
    RecordedCall<TagsListData(qint64, OptionalText, OptionalText)> listTagsCalls;

    QCoro::Task<TagsListData> listTags(qint64 pageSize, OptionalText pageToken, OptionalText keyword) override
    {
        return listTagsCalls(pageSize, std::move(pageToken), std::move(keyword));
    }
};

// Both leaderboards take a time window and return the same type. With separate records, a caller
// that loads them together shows one waiting call in each, and either can be released first.
class FakeEngagementService final : public EngagementServiceProtocol {
public:
    RecordedCall<LeaderboardData(TimeWindow)> getLeaderboardCalls;
    RecordedCall<LeaderboardData(TimeWindow)> getBookmarkLeaderboardCalls;

    QCoro::Task<LeaderboardData> getLeaderboard(TimeWindow window) override { return getLeaderboardCalls(window); }
    QCoro::Task<LeaderboardData> getBookmarkLeaderboard(TimeWindow window) override
    {
        return getBookmarkLeaderboardCalls(window);
    }
};

class FakeRecommendationService final : public RecommendationServiceProtocol {
public:
    RecordedCall<HomeRecommendationsData(qint64, OptionalText)> getHomeRecommendationsCalls;
    // Here the comic id comes first and the page size second, while the home list has the page
    // size first. There is no page token, so this operation has no way to ask for a further page.
    RecordedCall<HomeRecommendationsData(QString, qint64)> getSimilarComicsCalls;

    QCoro::Task<HomeRecommendationsData> getHomeRecommendations(qint64 pageSize, OptionalText pageToken) override
    {
        return getHomeRecommendationsCalls(pageSize, std::move(pageToken));
    }
    QCoro::Task<HomeRecommendationsData> getSimilarComics(QString comicId, qint64 pageSize) override
    {
        return getSimilarComicsCalls(std::move(comicId), pageSize);
    }
};

class FakeReadingHistoryService final : public ReadingHistoryServiceProtocol {
public:
    RecordedCall<ReadingHistoriesListData(qint64, OptionalText)> listReadingHistoriesCalls;
    RecordedCall<ReadingHistorySummary(QString)> getReadingHistoryCalls;
    // Takes no arguments, so its recorded tuples are empty and count() is what tells a test that
    // it was called. Deleting a single history is recorded apart from it, though both return the
    // same type.
    RecordedCall<ReadingHistoryDeleteAction()> deleteAllReadingHistoriesCalls;
    RecordedCall<ReadingHistoryDeleteAction(QString)> deleteReadingHistoryCalls;
    // The payload is recorded whole at index 1. As calls() keeps every call in order, a test can
    // follow a series of saves and not just the last one.
    RecordedCall<ReadingHistoryItem(QString, UpsertReadingHistoryPayload)> upsertReadingHistoryCalls;

    QCoro::Task<ReadingHistoriesListData> listReadingHistories(qint64 pageSize, OptionalText pageToken) override
    {
        return listReadingHistoriesCalls(pageSize, std::move(pageToken));
    }
    QCoro::Task<ReadingHistorySummary> getReadingHistory(QString comicId) override
    {
        return getReadingHistoryCalls(std::move(comicId));
    }
    QCoro::Task<ReadingHistoryDeleteAction> deleteAllReadingHistories() override
    {
        return deleteAllReadingHistoriesCalls();
    }
    QCoro::Task<ReadingHistoryDeleteAction> deleteReadingHistory(QString comicId) override
    {
        return deleteReadingHistoryCalls(std::move(comicId));
    }
    QCoro::Task<ReadingHistoryItem> upsertReadingHistory(QString comicId, UpsertReadingHistoryPayload payload) override
    {
        return upsertReadingHistoryCalls(std::move(comicId), std::move(payload));
    }
};

class FakeBookmarkService final : public BookmarkServiceProtocol {
public:
    // A bookmark made without a folder is recorded with std::nullopt at index 1.
    RecordedCall<Bookmark(QString, OptionalText)> createBookmarkCalls;
    RecordedCall<BookmarkActionData(QString)> deleteBookmarkCalls;
    // Comic id first, target folder second; both are QString, so a swapped pair would compile.
    RecordedCall<BookmarkActionData(QString, QString)> moveBookmarkCalls;
    // The folder comes first here, which puts the page size at 1 and the page token at 2. In
    // listFolders below they are at 0 and 1.
    RecordedCall<BookmarksListData(OptionalText, qint64, OptionalText)> listBookmarksCalls;
    RecordedCall<FoldersListData(qint64, OptionalText)> listFoldersCalls;
    RecordedCall<BookmarkFolder(QString)> createFolderCalls;
    RecordedCall<BookmarkActionData(QString, QString)> renameFolderCalls;
    RecordedCall<DeleteFolderData(QString)> deleteFolderCalls;

    QCoro::Task<Bookmark> createBookmark(QString comicId, OptionalText folderId) override
    {
        return createBookmarkCalls(std::move(comicId), std::move(folderId));
    }
    QCoro::Task<BookmarkActionData> deleteBookmark(QString comicId) override
    {
        return deleteBookmarkCalls(std::move(comicId));
    }
    QCoro::Task<BookmarkActionData> moveBookmark(QString comicId, QString toFolderId) override
    {
        return moveBookmarkCalls(std::move(comicId), std::move(toFolderId));
    }
    QCoro::Task<BookmarksListData> listBookmarks(OptionalText folderId, qint64 pageSize, OptionalText pageToken) override
    {
        return listBookmarksCalls(std::move(folderId), pageSize, std::move(pageToken));
    }
    QCoro::Task<FoldersListData> listFolders(qint64 pageSize, OptionalText pageToken) override
    {
        return listFoldersCalls(pageSize, std::move(pageToken));
    }
    QCoro::Task<BookmarkFolder> createFolder(QString name) override { return createFolderCalls(std::move(name)); }
    QCoro::Task<BookmarkActionData> renameFolder(QString id, QString name) override
    {
        return renameFolderCalls(std::move(id), std::move(name));
    }
    QCoro::Task<DeleteFolderData> deleteFolder(QString id) override { return deleteFolderCalls(std::move(id)); }
};

class FakeCommentService final : public CommentServiceProtocol {
public:
    // The target's type and id are two strings, at 0 and 1, with the sort at 4. Replies are listed
    // by comment id alone, which moves their sort to 3.
    RecordedCall<CommentsListData(QString, QString, qint64, OptionalText, std::optional<CommentSort>)> listCommentsCalls;
    // An absent parentId is recorded as std::nullopt at index 3, so a test can tell a comment sent
    // with a parent from one sent without.
    RecordedCall<CreatedCommentData(QString, QString, QString, OptionalText)> createCommentCalls;
    RecordedCall<CommentActionData(QString)> deleteCommentCalls;
    // While a like waits, a test can look at what the caller shows before the reply, then use
    // release() or fail() to see what it does with either outcome.
    RecordedCall<CommentLikeData(QString)> likeCommentCalls;
    RecordedCall<CommentLikeData(QString)> unlikeCommentCalls;
    RecordedCall<CommentsListData(QString, qint64, OptionalText, std::optional<CommentSort>)> listRepliesCalls;

    QCoro::Task<CommentsListData> listComments(QString targetType, QString targetId, qint64 pageSize,
        OptionalText pageToken, std::optional<CommentSort> sort) override
    {
        return listCommentsCalls(std::move(targetType), std::move(targetId), pageSize, std::move(pageToken), sort);
    }
    QCoro::Task<CreatedCommentData> createComment(QString targetType, QString targetId, QString content,
        OptionalText parentId) override
    {
        return createCommentCalls(std::move(targetType), std::move(targetId), std::move(content), std::move(parentId));
    }
    QCoro::Task<CommentActionData> deleteComment(QString id) override { return deleteCommentCalls(std::move(id)); }
    QCoro::Task<CommentLikeData> likeComment(QString id) override { return likeCommentCalls(std::move(id)); }
    QCoro::Task<CommentLikeData> unlikeComment(QString id) override { return unlikeCommentCalls(std::move(id)); }
    QCoro::Task<CommentsListData> listReplies(QString commentId, qint64 pageSize, OptionalText pageToken,
        std::optional<CommentSort> sort) override
    {
        return listRepliesCalls(std::move(commentId), pageSize, std::move(pageToken), sort);
    }
};

class FakeUserService final : public UserServiceProtocol {
public:
    RecordedCall<User()> getCurrentUserCalls;
    RecordedCall<User(QString)> getUserCalls;
    // Records the image bytes, file name and media type in that order. QByteArray is implicitly
    // shared, so keeping the image in the record doesn't duplicate its bytes.
    RecordedCall<AvatarUpdateData(QByteArray, QString, QString)> uploadAvatarCalls;
    RecordedCall<BioUpdateData(QString)> updateBioCalls;

    QCoro::Task<User> getCurrentUser() override { return getCurrentUserCalls(); }
    QCoro::Task<User> getUser(QString id) override { return getUserCalls(std::move(id)); }
    QCoro::Task<AvatarUpdateData> uploadAvatar(QByteArray imageData, QString filename, QString mimeType) override
    {
        return uploadAvatarCalls(std::move(imageData), std::move(filename), std::move(mimeType));
    }
    QCoro::Task<BioUpdateData> updateBio(QString bio) override { return updateBioCalls(std::move(bio)); }
};

class FakeAppUpdateService final : public AppUpdateServiceProtocol {
public:
    // Channel (4) and locale (5) are the optional arguments; app code, version name and device id
    // hash are plain strings at 0, 2 and 3, around the build number at 1.
    RecordedCall<AppUpdateInfo(QString, qint64, QString, QString, OptionalText, OptionalText)> checkForUpdateCalls;

    QCoro::Task<AppUpdateInfo> checkForUpdate(QString appCode, qint64 buildNumber, QString versionName,
        QString deviceIdHash, OptionalText channel, OptionalText locale) override
    {
        return checkForUpdateCalls(std::move(appCode), buildNumber, std::move(versionName), std::move(deviceIdHash),
            std::move(channel), std::move(locale));
    }
};

/// Like the real ad service, a failure here is just "no ad": answer with std::nullopt for that.
class FakeAdService final : public AdServiceProtocol {
public:
    // The result is itself optional, and RecordedCall wraps it in another. Releasing std::nullopt
    // fills the outer one with an empty inner one, so the call counts as decided and the caller
    // receives "no ad"; fail() would throw into the caller instead.
    RecordedCall<std::optional<Ad>(QString)> fetchAdCalls;

    QCoro::Task<std::optional<Ad>> fetchAd(QString zone) override { return fetchAdCalls(std::move(zone)); }
};

} // namespace morvi::test
