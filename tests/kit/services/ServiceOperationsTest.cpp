/*
 * Checks the service classes one operation at a time against a client that records requests and
 * plays back scripted replies. A table row pairs a call with the endpoint it must produce, a reply
 * payload and a marker read from the decoded result; one parameterised test runs the rows for
 * success and another for client errors. Except in the gated test, which answers later, a reply or
 * failure is scripted on the client before the call that consumes it. Further tests cover
 * overlapping calls, the avatar upload, the resolving of comic references and the shorter
 * listComics calls made through the interface.
 */
#include "MorviKit/Services/AppUpdateService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/CategoryService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"
#include "MorviKit/Services/EngagementService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "MorviKit/Services/SearchService.h"
#include "MorviKit/Services/TagService.h"
#include "MorviKit/Services/UserService.h"
#include "fakes/RecordingAPIClient.h"
#include "support/Await.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace morvi {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// APIEndpoint. It prints the path and only the number of query items, so two endpoints that differ
// in a query value alone look the same in a failure message.
static void PrintTo(const APIEndpoint& endpoint, std::ostream* os)
{
    *os << endpoint.path().toStdString() << " (" << endpoint.queryItems().size() << " query items)";
}
static void PrintTo(const APIError& error, std::ostream* os) { *os << error.what(); }
} // namespace morvi

using namespace morvi;
using morvi::test::RecordingAPIClient;
using E = APIEndpoint;

namespace {

// Stands for a page token wherever an operation takes one. Rows that pass std::nullopt in the same
// place cover the call without a token.
const QString kToken = QStringLiteral("tok-2");
// Two tags, so that a list cut to its first entry or put in another order would no longer equal
// the expected endpoint.
const QStringList kTags { QStringLiteral("night"), QStringLiteral("a+b") };

// Every service over one recording client, as the composition root builds them.
struct Services {
    // Must stay the first member. Members are initialised in declaration order, and the service
    // initialisers below read this pointer. Since they all share the one client, a test can look
    // here for the requests of any service.
    std::shared_ptr<RecordingAPIClient> client = std::make_shared<RecordingAPIClient>();
    ComicService comic { client };
    EpisodeService episode { client };
    SearchService search { client };
    CategoryService category { client };
    TagService tag { client };
    EngagementService engagement { client };
    RecommendationService recommendation { client };
    ReadingHistoryService history { client };
    BookmarkService bookmark { client };
    CommentService comment { client };
    UserService user { client };
    AppUpdateService update { client };
};

using Task = QCoro::Task<QString>;

// One row of the operation table. Rows are filled positionally, so the order of these fields is
// part of the table's format.
struct OperationCase {
    // Becomes the last part of the test name through caseName, so it must be unique in the table
    // and use only characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    // Calls one operation and reads a marker out of its result, which shows the payload was
    // decoded as the operation's own record and handed back.
    std::function<Task(Services&)> call;
    // Compared as a whole value with the one endpoint the client recorded, so arguments that were
    // swapped, dropped or trimmed on the way show up as a mismatch.
    APIEndpoint expected;
    // Only the inner payload. The test wraps it with RecordingAPIClient::envelope before handing
    // it to the client.
    QByteArray data;
    // Picked to come out of the reply where the request could be confused with it. UpdateBio, for
    // example, sends an empty string and expects "hello", and GetUser asks for u1 and expects u9.
    QString marker;
};

// Without this overload GoogleTest would fall back to dumping the raw bytes of the struct in
// failure messages and test listings.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

// Minimal payloads of each record.
const QByteArray kComic = R"({"id":"c9","title":"T"})";
// Used alone, as an element of an episode list and as the current episode of a reader context, so
// it needs the fields each of those decoders asks for.
const QByteArray kEpisode = R"({"id":"e9","comicId":"c9","title":"One","pagesCount":3,"order":1,"thumbnailUrl":""})";
// Also spliced into the comment and comic detail payloads below. Constants at namespace scope in
// one source file are initialised from top to bottom, so this must stay above them.
const QByteArray kUser = R"({"id":"u9","displayName":"Ann","username":"ann","bio":"","avatarUrl":"","createdAt":"t"})";
const QByteArray kHistoryItem = R"({"comicId":"c9","episodeId":"e9","episodeOrder":1,"episodeTitle":"One",)"
                                R"("pageIndex":2,"totalPages":3,"lastReadAt":"t","createdAt":"t","updatedAt":"t"})";
const QByteArray kBookmark = R"({"id":"b9","comicId":"c9","folderId":"f1","createdAt":"t","updatedAt":"t"})";
const QByteArray kFolder = R"({"id":"f9","name":"Manga","isDefault":false,"createdAt":"t","updatedAt":"t"})";
// Built by joining raw strings around kUser. The pieces must form one valid JSON object, so the
// comma that follows the nested user sits at the start of the next piece.
const QByteArray kComment = R"({"id":"m9","targetType":"comic","targetId":"c9","user":)" + kUser
    + R"(,"content":"hi","createdAt":"t","updatedAt":"t","totalLikes":0,"totalReplies":0,)"
      R"("isLiked":false,"isTolimo":false,"totalTolimo":0})";
const QByteArray kComicPage = R"({"comics":[)" + kComic + R"(],"totalCount":1})";
const QByteArray kDetail = R"({"comic":)" + kComic + R"(,"creator":)" + kUser
    + R"(,"userState":{"isLiked":false,"isBookmarked":false,"isTolimo":false}})";
// Answers both LikeComic and UnlikeComic, although it says isLiked is true. Those rows read
// stateVersion 3 only, so they check decoding and routing and not what a service would really
// reply to an unlike.
const QByteArray kLike = R"({"comicId":"c9","isLiked":true,"changed":true,"stateVersion":3})";
const QByteArray kTolimo = R"({"comicId":"c9","reactionType":"tolimo","isActive":true,"changed":true,"stateVersion":4})";
// Serves both leaderboard rows. Its window stays "24h" while the rows ask for last7d and last30d,
// which does no harm because the marker is the comic id.
const QByteArray kLeaderboard = R"({"window":"24h","windowEndMs":1,"comics":[)" + kComic
    + R"(],"totalCount":1,"pageSize":10})";
const QByteArray kRecommendations = R"({"comics":[)" + kComic
    + R"(],"totalCount":1,"meta":{"modelVersion":"m1","fallbackUsed":false}})";
const QByteArray kSummary = R"({"comicId":"c9","episodeId":"e9","episodeOrder":1,"episodeTitle":"One",)"
                            R"("pageIndex":2,"totalPages":3,"lastReadAt":"t"})";
const QByteArray kDeleted = R"({"success":true,"deletedCount":5})";
const QByteArray kSuccess = R"({"success":true})";
const QByteArray kCommentLike = R"({"commentId":"m9","isLiked":true,"changed":true,"stateVersion":2})";

// Called once inside the operation and once for the expected endpoint. It must return equal values
// on each call, or the Search row would fail with nothing wrong in the service.
SearchFilters someFilters()
{
    SearchFilters filters;
    filters.tags = { QStringLiteral("night") };
    filters.finished = true;
    filters.sortOrder = SearchSortOrder::mostLiked;
    return filters;
}

// Like someFilters, this is evaluated separately for the call and for the expected endpoint, so it
// has to be deterministic.
UpsertReadingHistoryPayload somePayload()
{
    // Positional initialisation: the values follow the declaration order of the payload's fields,
    // so reordering that struct would shift them here without a compile error where the types
    // allow it.
    return { QStringLiteral("e9"), 1, QStringLiteral("One"), 2, 3, 1700000000000 };
}

// Each row gives name, call, expected endpoint, reply and marker. The lambdas capture nothing,
// which matters because they are coroutines: a capture would live in the closure and not in the
// coroutine frame. The Services reference stays valid because the test body awaits the task before
// that object goes out of scope.
const OperationCase kCases[] = {
    // ---- comics ----
    { "ListComicsFull",
        [](Services& s) -> Task {
            // Sets all eight arguments, so the expected endpoint shows that each one lands in its
            // own place. The neighbouring strings "u1", "Ana" and "Team" differ, so a swap between
            // them is caught.
            co_return (co_await s.comic.listComics(20, kToken, ComicSort::mostRead, QStringLiteral("drama"), kTags,
                           QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("Team")))
                .comics.at(0).id;
        },
        E::Comics { 20, kToken, ComicSort::mostRead, QStringLiteral("drama"), kTags, QStringLiteral("u1"),
            QStringLiteral("Ana"), QStringLiteral("Team") },
        kComicPage, "c9" },
    { "ListComicsShortest",
        [](Services& s) -> Task {
            // Four arguments only. The expected endpoint then has an empty tag list and no
            // creator, author or team.
            co_return (co_await s.comic.listComics(10, std::nullopt, std::nullopt, std::nullopt)).comics.at(0).id;
        },
        E::Comics { 10, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt }, kComicPage, "c9" },
    { "ListComicsWithTags",
        [](Services& s) -> Task {
            co_return (co_await s.comic.listComics(10, std::nullopt, ComicSort::latest, std::nullopt, kTags))
                .comics.at(0).id;
        },
        E::Comics { 10, std::nullopt, ComicSort::latest, std::nullopt, kTags, std::nullopt, std::nullopt, std::nullopt }, kComicPage, "c9" },
    { "ListComicsWithCreator",
        [](Services& s) -> Task {
            // Tags are passed as std::nullopt just to reach the creator argument. The expected
            // endpoint has {} in that position, so a missing tag list must compare equal to it.
            co_return (co_await s.comic.listComics(10, kToken, std::nullopt, QStringLiteral("drama"), std::nullopt,
                           QStringLiteral("u1")))
                .comics.at(0).id;
        },
        E::Comics { 10, kToken, std::nullopt, QStringLiteral("drama"), {}, QStringLiteral("u1"), std::nullopt, std::nullopt }, kComicPage, "c9" },
    { "GetComic", [](Services& s) -> Task { co_return (co_await s.comic.getComic(QStringLiteral("c9"))).comic.id; },
        E::ComicDetail { QStringLiteral("c9") }, kDetail, "c9" },
    { "LikeComic",
        [](Services& s) -> Task { co_return QString::number((co_await s.comic.likeComic(QStringLiteral("c9"))).stateVersion); },
        E::LikeComic { QStringLiteral("c9") }, kLike, "3" },
    { "UnlikeComic",
        [](Services& s) -> Task { co_return QString::number((co_await s.comic.unlikeComic(QStringLiteral("c9"))).stateVersion); },
        E::UnlikeComic { QStringLiteral("c9") }, kLike, "3" },
    { "TolimoComic",
        [](Services& s) -> Task { co_return (co_await s.comic.tolimoComic(QStringLiteral("c9"))).reactionType; },
        E::TolimoComic { QStringLiteral("c9") }, kTolimo, "tolimo" },
    { "UntolimoComic",
        [](Services& s) -> Task { co_return (co_await s.comic.untolimoComic(QStringLiteral("c9"))).reactionType; },
        E::UntolimoComic { QStringLiteral("c9") }, kTolimo, "tolimo" },

    // ---- episodes ----
    { "ListEpisodes",
        [](Services& s) -> Task {
            // The trailing space in "Desc " is deliberate input: the expected endpoint carries the
            // same text, so the service must neither trim it nor change its case.
            co_return (co_await s.episode.listEpisodes(QStringLiteral("c9"), 50, kToken, QStringLiteral("Desc ")))
                .episodes.at(0).id;
        },
        E::Episodes { QStringLiteral("c9"), 50, kToken, QStringLiteral("Desc ") },
        R"({"episodes":[)" + kEpisode + R"(],"totalCount":1})", "e9" },
    { "GetEpisode", [](Services& s) -> Task { co_return (co_await s.episode.getEpisode(QStringLiteral("e9"))).id; },
        E::EpisodeDetail { QStringLiteral("e9") }, kEpisode, "e9" },
    { "GetReaderContext",
        [](Services& s) -> Task {
            // 2 and 5 differ so that swapping the two counts would be noticed.
            co_return (co_await s.episode.getReaderContext(QStringLiteral("e9"), 2, 5)).currentEpisode.id;
        },
        E::EpisodeReaderContext { QStringLiteral("e9"), 2, 5 },
        R"({"currentEpisode":)" + kEpisode + R"(,"episodes":[],"totalCount":1,"currentOrder":1})", "e9" },
    { "GetComicPages",
        [](Services& s) -> Task {
            // Zero is forwarded as given and is not replaced by a default, while std::nullopt in
            // the next position stays absent.
            co_return (co_await s.episode.getComicPages(QStringLiteral("e9"), 0, std::nullopt)).pages.at(0).id;
        },
        E::ComicPages { QStringLiteral("e9"), 0, std::nullopt },
        R"({"pages":[{"id":"p9","episodeId":"e9","mediaUrl":"https://x/p.jpg"}]})", "p9" },

    // ---- search, categories, tags ----
    { "Search",
        [](Services& s) -> Task {
            // The query keeps its outer spaces in the expected endpoint, so any trimming is not
            // this service's job.
            co_return (co_await s.search.search(QStringLiteral(" night "), someFilters(), kToken)).comics.at(0).id;
        },
        E::Search { QStringLiteral(" night "), someFilters(), kToken }, kComicPage, "c9" },
    { "Autocomplete",
        [](Services& s) -> Task { co_return (co_await s.search.autocomplete(QStringLiteral("ni"))).suggestions.at(0); },
        E::Autocomplete { QStringLiteral("ni") }, R"({"suggestions":["night"]})", "night" },
    { "GetFilters",
        [](Services& s) -> Task { co_return (co_await s.search.getFilters(std::nullopt)).facets.tags->at(0).key; },
        E::SearchFilters { std::nullopt }, R"({"facets":{"tags":[{"key":"night","count":2}]}})", "night" },
    { "ListCategories",
        [](Services& s) -> Task { co_return (co_await s.category.listCategories(30, kToken)).categories.at(0).id; },
        E::Categories { 30, kToken },
        R"({"categories":[{"id":"k9","title":"Drama","description":"","thumbnailUrl":""}],"totalCount":1})", "k9" },
    { "ListTags",
        [](Services& s) -> Task {
            co_return (co_await s.tag.listTags(30, std::nullopt, QStringLiteral("ni"))).tags.at(0).id;
        },
        E::Tags { 30, std::nullopt, QStringLiteral("ni") }, R"({"tags":[{"id":"t9","title":"night"}],"totalCount":1})",
        "t9" },

    // ---- rankings and recommendations ----
    { "GetLeaderboard",
        [](Services& s) -> Task { co_return (co_await s.engagement.getLeaderboard(TimeWindow::last7d)).comics.at(0).id; },
        E::Leaderboards { TimeWindow::last7d }, kLeaderboard, "c9" },
    { "GetBookmarkLeaderboard",
        [](Services& s) -> Task {
            // The same payload as GetLeaderboard, so only the endpoint type and the time window
            // tell the two operations apart.
            co_return (co_await s.engagement.getBookmarkLeaderboard(TimeWindow::last30d)).comics.at(0).id;
        },
        E::BookmarkLeaderboards { TimeWindow::last30d }, kLeaderboard, "c9" },
    { "GetHomeRecommendations",
        [](Services& s) -> Task {
            co_return (co_await s.recommendation.getHomeRecommendations(12, kToken)).meta.modelVersion;
        },
        E::HomeRecommendations { 12, kToken }, kRecommendations, "m1" },
    { "GetSimilarComics",
        [](Services& s) -> Task {
            // A negative limit goes through unchanged. The row pins down that the service does no
            // range check of its own.
            co_return (co_await s.recommendation.getSimilarComics(QStringLiteral("c9"), -1)).comics.at(0).id;
        },
        E::SimilarComics { QStringLiteral("c9"), -1 }, kRecommendations, "c9" },

    // ---- reading history ----
    { "ListReadingHistories",
        [](Services& s) -> Task {
            co_return (co_await s.history.listReadingHistories(20, std::nullopt)).readingHistories.at(0).episodeId;
        },
        E::ReadingHistories { 20, std::nullopt }, R"({"readingHistories":[)" + kHistoryItem + R"(],"totalCount":1})",
        "e9" },
    { "GetReadingHistory",
        [](Services& s) -> Task { co_return (co_await s.history.getReadingHistory(QStringLiteral("c9"))).episodeId; },
        E::ReadingHistory { QStringLiteral("c9") }, kSummary, "e9" },
    { "DeleteAllReadingHistories",
        [](Services& s) -> Task { co_return QString::number((co_await s.history.deleteAllReadingHistories()).deletedCount); },
        E::DeleteAllReadingHistories {}, kDeleted, "5" },
    { "DeleteReadingHistory",
        [](Services& s) -> Task {
            co_return QString::number((co_await s.history.deleteReadingHistory(QStringLiteral("c9"))).deletedCount);
        },
        E::DeleteReadingHistory { QStringLiteral("c9") }, kDeleted, "5" },
    { "UpsertReadingHistory",
        [](Services& s) -> Task {
            co_return (co_await s.history.upsertReadingHistory(QStringLiteral("c9"), somePayload())).episodeTitle;
        },
        E::UpsertReadingHistory { QStringLiteral("c9"), somePayload() }, kHistoryItem, "One" },

    // ---- bookmarks and folders ----
    { "CreateBookmark",
        [](Services& s) -> Task { co_return (co_await s.bookmark.createBookmark(QStringLiteral("c9"), std::nullopt)).id; },
        E::CreateBookmark { QStringLiteral("c9"), std::nullopt }, kBookmark, "b9" },
    { "DeleteBookmark",
        [](Services& s) -> Task {
            // QVariant turns the bool into "true" or "false", which lets a yes-or-no result fit
            // the string marker.
            co_return QVariant((co_await s.bookmark.deleteBookmark(QStringLiteral("c9"))).success).toString();
        },
        E::DeleteBookmark { QStringLiteral("c9") }, kSuccess, "true" },
    { "MoveBookmark",
        [](Services& s) -> Task {
            co_return QVariant((co_await s.bookmark.moveBookmark(QStringLiteral("c9"), QStringLiteral("f2"))).success)
                .toString();
        },
        E::MoveBookmark { QStringLiteral("c9"), QStringLiteral("f2") }, kSuccess, "true" },
    { "ListBookmarks",
        [](Services& s) -> Task {
            // The reply holds totalCount as the quoted string "7", yet the result is a number that
            // prints as 7. The row therefore also covers decoding an integer sent as text.
            co_return QString::number((co_await s.bookmark.listBookmarks(std::nullopt, 20, std::nullopt)).totalCount);
        },
        E::ListBookmarks { std::nullopt, 20, std::nullopt },
        R"({"bookmarks":[)" + kBookmark + R"(],"totalCount":"7"})", "7" },
    { "ListFolders",
        [](Services& s) -> Task { co_return (co_await s.bookmark.listFolders(20, kToken)).folders.at(0).id; },
        E::ListFolders { 20, kToken }, R"({"folders":[)" + kFolder + R"(],"totalCount":1})", "f9" },
    { "CreateFolder",
        [](Services& s) -> Task { co_return (co_await s.bookmark.createFolder(QStringLiteral("  Manga "))).name; },
        E::CreateFolder { QStringLiteral("  Manga ") }, kFolder, "Manga" },
    { "RenameFolder",
        [](Services& s) -> Task {
            co_return QVariant((co_await s.bookmark.renameFolder(QStringLiteral("f1"), QStringLiteral("Manga"))).success)
                .toString();
        },
        E::RenameFolder { QStringLiteral("f1"), QStringLiteral("Manga") }, kSuccess, "true" },
    { "DeleteFolder",
        [](Services& s) -> Task {
            co_return QString::number((co_await s.bookmark.deleteFolder(QStringLiteral("f1"))).movedBookmarks);
        },
        E::DeleteFolder { QStringLiteral("f1") }, R"({"success":true,"movedBookmarks":4})", "4" },

    // ---- comments ----
    { "ListComments",
        [](Services& s) -> Task {
            co_return (co_await s.comment.listComments(QStringLiteral("comic"), QStringLiteral("c9"), 20, kToken,
                           CommentSort::mostLiked))
                .comments.at(0).id;
        },
        E::ListComments { QStringLiteral("comic"), QStringLiteral("c9"), 20, kToken, CommentSort::mostLiked },
        R"({"comments":[)" + kComment + R"(],"totalCount":1})", "m9" },
    { "CreateComment",
        [](Services& s) -> Task {
            // The content " hi\n" must reach the endpoint untouched. The reply here names the
            // author by userId where kComment nests a user object, so this row needs its own
            // payload.
            co_return (co_await s.comment.createComment(QStringLiteral("episode"), QStringLiteral("e9"),
                           QStringLiteral(" hi\n"), QStringLiteral("m1")))
                .id;
        },
        E::CreateComment { QStringLiteral("episode"), QStringLiteral("e9"), QStringLiteral(" hi\n"), QStringLiteral("m1") },
        R"({"id":"m9","targetType":"comic","targetId":"c9","userId":"u1","content":"hi","createdAt":"t","updatedAt":"t"})",
        "m9" },
    { "DeleteComment",
        [](Services& s) -> Task {
            co_return QVariant((co_await s.comment.deleteComment(QStringLiteral("m9"))).success).toString();
        },
        E::DeleteComment { QStringLiteral("m9") }, kSuccess, "true" },
    { "LikeComment",
        [](Services& s) -> Task { co_return (co_await s.comment.likeComment(QStringLiteral("m9"))).commentId; },
        E::LikeComment { QStringLiteral("m9") }, kCommentLike, "m9" },
    { "UnlikeComment",
        [](Services& s) -> Task { co_return (co_await s.comment.unlikeComment(QStringLiteral("m9"))).commentId; },
        E::UnlikeComment { QStringLiteral("m9") }, kCommentLike, "m9" },
    { "ListReplies",
        [](Services& s) -> Task {
            co_return (co_await s.comment.listReplies(QStringLiteral("m1"), 5, std::nullopt, std::nullopt))
                .comments.at(0).id;
        },
        E::ListReplies { QStringLiteral("m1"), 5, std::nullopt, std::nullopt },
        R"({"comments":[)" + kComment + R"(],"totalCount":1})", "m9" },

    // ---- users and updates ----
    { "GetCurrentUser", [](Services& s) -> Task { co_return (co_await s.user.getCurrentUser()).id; },
        E::CurrentUser {}, kUser, "u9" },
    { "GetUser", [](Services& s) -> Task { co_return (co_await s.user.getUser(QStringLiteral("u1"))).id; },
        E::UserProfile { QStringLiteral("u1") }, kUser, "u9" },
    { "UpdateBio", [](Services& s) -> Task { co_return (co_await s.user.updateBio(QString())).bio; },
        E::UpdateBio { QString() }, R"({"bio":"hello"})", "hello" },
    { "CheckForUpdate",
        [](Services& s) -> Task {
            const AppUpdateInfo info = co_await s.update.checkForUpdate(QStringLiteral("morvi"), 42,
                QStringLiteral("1.2.0"), QStringLiteral("abc"), std::nullopt, QStringLiteral("vi"));
            // The release id is optional. Falling back to an empty string turns a missing id into
            // an ordinary mismatch with "r7", where reading an empty optional would be undefined
            // or throw.
            co_return info.releaseId.value_or(QString());
        },
        E::CheckAppUpdate { QStringLiteral("morvi"), 42, QStringLiteral("1.2.0"), QStringLiteral("abc"), std::nullopt,
            QStringLiteral("vi") },
        R"({"hasUpdate":true,"updateType":"optional","releaseId":"r7"})", "r7" },
};

class ServiceOperation : public ::testing::TestWithParam<OperationCase> { };

// Success path for each row: one scripted reply, one call, then a check of the result and of what
// was sent.
TEST_P(ServiceOperation, SendsItsOneEndpointAndReturnsThePayload)
{
    const OperationCase& c = GetParam();
    Services s;
    s.client->requestDataCalls.answer(RecordingAPIClient::envelope(c.data));

    // The marker is checked first because the await is what runs the operation to its end. The
    // recorded requests are complete only after it.
    EXPECT_EQ(test::await(c.call(s)), c.marker);
    // An ASSERT, since at(0) below needs an entry. Requiring exactly one also rules out an extra
    // or repeated request.
    ASSERT_EQ(s.client->endpoints().size(), 1);
    EXPECT_EQ(s.client->endpoints().at(0), c.expected);
    EXPECT_EQ(s.client->uploadCalls.count(), 0);
}

// Failure path for the same rows. The error that comes out must equal the one the client threw,
// message included where it has one, so callers can rely on the client's own error kinds.
TEST_P(ServiceOperation, PassesClientErrorsThroughUnchanged)
{
    // A mix of kinds: one with a message, a plain refusal, a server failure and a reply that could
    // not be decoded. Refusals and server failures are the ones a service might be tempted to
    // retry or translate.
    const APIError errors[] = {
        APIError::conflict(QStringLiteral("Name taken")),
        APIError::unauthorized(),
        APIError::serverError(),
        APIError::decodingError(QStringLiteral("Response data is nil")),
    };
    for (const APIError& error : errors) {
        SCOPED_TRACE(error.what());
        // A new client for each error, so the request count below starts from zero each time.
        Services s;
        s.client->requestDataCalls.failWith(error);
        EXPECT_EQ(test::errorOf<APIError>(GetParam().call(s)), error);
        EXPECT_EQ(s.client->requestDataCalls.count(), 1) << "no retry";
    }
}

// Works for any row type with a name member, so the operation table and the resolve table share
// it.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Services, ServiceOperation, ::testing::ValuesIn(kCases), caseName<OperationCase>);

TEST(Services, ManyCallsRunAtOnceOverOneClient)
{
    // Stateless services: four calls started together are all in flight before any reply, and
    // each gets its own reply whatever order they come back in.
    Services s;
    // From here on requests are parked instead of answered, which keeps the calls in flight until
    // the test releases them.
    s.client->requestDataCalls.gate();
    // QCoro tasks start running when they are called, so each of these lines gets as far as its
    // request without being awaited.
    auto detail = s.comic.getComic(QStringLiteral("c1"));
    auto episode = s.episode.getEpisode(QStringLiteral("e1"));
    auto other = s.comic.getComic(QStringLiteral("c2"));
    auto user = s.user.getCurrentUser();
    ASSERT_EQ(s.client->requestDataCalls.pendingCount(), 4);

    // Positions count among the requests still waiting. They begin as c1, e1, c2, user, so
    // position 2 is c2; once that is answered the list is c1, e1, user, and position 2 is the user
    // call. The two plain releases then answer c1 and e1 in turn.
    s.client->requestDataCalls.releaseAt(2, RecordingAPIClient::envelope(R"({"comic":{"id":"c2","title":"B"},"creator":)"
        + kUser + R"(,"userState":{"isLiked":false,"isBookmarked":false,"isTolimo":false}})"));
    s.client->requestDataCalls.failAt(2, APIError::unauthorized()); // the user call
    s.client->requestDataCalls.release(RecordingAPIClient::envelope(kDetail));
    s.client->requestDataCalls.release(RecordingAPIClient::envelope(kEpisode));

    // Tasks can only be moved, hence std::move. The detail call asked for c1 but gets c9, because
    // kDetail is what its request was answered with; that ties the result to the reply and not to
    // the argument.
    EXPECT_EQ(test::await(std::move(other)).comic.id, "c2");
    EXPECT_EQ(test::await(std::move(detail)).comic.id, "c9");
    EXPECT_EQ(test::await(std::move(episode)).id, "e9");
    EXPECT_EQ(test::errorOf<APIError>(std::move(user)), APIError::unauthorized());
}

TEST(Services, UploadAvatarPostsTheFileUnderFixedPathAndField)
{
    Services s;
    // The length is given because the data holds a zero byte: 8 bytes come before it and 4 after
    // it, 13 in all. Without the length the array would stop at 8 bytes, and a cut at the zero
    // inside the upload path would go unseen.
    const QByteArray image("\x89PNG\r\n\x1a\n\0rest", 13);
    s.client->uploadCalls.answer(RecordingAPIClient::envelope(R"({"avatarUrl":"https://x/a.png","avatarObjectKey":"k"})"));

    const AvatarUpdateData data
        = test::await(s.user.uploadAvatar(image, QStringLiteral("me 1.png"), QStringLiteral("image/png")));
    EXPECT_EQ(data.avatarUrl, "https://x/a.png");
    ASSERT_EQ(s.client->uploadCalls.count(), 1);
    // The tuple order is path, file bytes, form field name, file name, content type. The space in
    // "me 1.png" must arrive as it is.
    EXPECT_EQ(s.client->uploadCalls.arguments(0),
        std::make_tuple(QStringLiteral("/users/me/avatar"), image, QStringLiteral("file"), QStringLiteral("me 1.png"),
            QStringLiteral("image/png")));
    // The upload goes through its own client call, so the ordinary request path has to stay
    // unused.
    EXPECT_EQ(s.client->requestDataCalls.count(), 0);

    // Replaces the scripted success for the second upload, which must hand the client's error on
    // unchanged.
    s.client->uploadCalls.failWith(APIError::badRequest(QStringLiteral("Too large")));
    EXPECT_EQ(test::errorOf<APIError>(s.user.uploadAvatar(image, QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"))),
        APIError::badRequest(QStringLiteral("Too large")));
}

// ---- resolveComicId ----

struct ResolveCase {
    const char* name;
    // The text as a user might type or paste it, with spaces, line breaks and mixed case.
    QString reference;
    std::optional<QString> lookedUpCode; // the code asked for; nullopt: no request at all
    // The id from the lookup reply when a code was looked up, otherwise the trimmed reference
    // itself.
    QString expected;
};

void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class ResolveComicId : public ::testing::TestWithParam<ResolveCase> { };

// A reference that reads as a short code costs one lookup and yields the comic id from the reply.
// Anything else comes back trimmed, with no request.
TEST_P(ResolveComicId, LooksUpShortCodesOnlyAndTrimsTheRest)
{
    const ResolveCase& c = GetParam();
    Services s;
    // Scripted for the rows without a lookup too. If one of them did send a request, it would get
    // "comic-42" and fail on the result as well as on the count.
    s.client->requestDataCalls.answer(RecordingAPIClient::envelope(
        R"({"comicId":"comic-42","morCode":"MC0000042","title":"T","authors":[],"thumbnailUrl":""})"));

    EXPECT_EQ(test::await(s.comic.resolveComicId(c.reference)), c.expected);
    if (c.lookedUpCode) {
        ASSERT_EQ(s.client->endpoints().size(), 1);
        EXPECT_EQ(s.client->endpoints().at(0), APIEndpoint(E::SharePreviewByMorCode { *c.lookedUpCode }));
    } else {
        EXPECT_EQ(s.client->requestDataCalls.count(), 0);
    }
}

// Trace of the first row: "  mc42 \n" is trimmed to "mc42", put in upper case and padded to seven
// digits, giving MC0000042, and the lookup returns comic-42. Eight digits are too many for a code,
// and an inner space breaks the pattern, so those texts come back as they are after trimming. For
// OnlySpaces a null QString is enough, since Qt treats null and empty strings as equal.
INSTANTIATE_TEST_SUITE_P(Services, ResolveComicId,
    ::testing::Values(
        ResolveCase { "ShortCodeWithSpacesAndLineBreak", QStringLiteral("  mc42 \n"), QStringLiteral("MC0000042"), QStringLiteral("comic-42") },
        ResolveCase { "FullCode", QStringLiteral("MC1234567"), QStringLiteral("MC1234567"), QStringLiteral("comic-42") },
        ResolveCase { "UnicodeSeparatorsTrimmed", QStringLiteral("\u3000Mc7\u2028\u0085"), QStringLiteral("MC0000007"), QStringLiteral("comic-42") },
        ResolveCase { "ComicId", QStringLiteral("65f1c0de"), std::nullopt, QStringLiteral("65f1c0de") },
        ResolveCase { "ComicIdTrimmed", QStringLiteral("\t65f1c0de\u00A0\r\n"), std::nullopt, QStringLiteral("65f1c0de") },
        ResolveCase { "EightDigits", QStringLiteral("MC12345678"), std::nullopt, QStringLiteral("MC12345678") },
        ResolveCase { "InnerSpaceKept", QStringLiteral(" MC 123 "), std::nullopt, QStringLiteral("MC 123") },
        ResolveCase { "ZeroWidthSpaceIsNotWhitespace", QStringLiteral("\u200Bmc42"), std::nullopt, QStringLiteral("\u200Bmc42") },
        ResolveCase { "OnlySpaces", QStringLiteral(" \t\n "), std::nullopt, QString() }),
    caseName<ResolveCase>);

// A failed lookup must surface as the error. Falling back to the typed text would pass a short
// code on as if it were a comic id.
TEST(Services, ResolveComicIdPassesTheLookupFailureOn)
{
    Services s;
    s.client->requestDataCalls.failWith(APIError::notFound());
    EXPECT_EQ(test::errorOf<APIError>(s.comic.resolveComicId(QStringLiteral("MC0000001"))), APIError::notFound());
    EXPECT_EQ(s.client->requestDataCalls.count(), 1);
}

// ---- the shorter listComics forms belong to the interface ----

TEST(Services, ShortListComicsFormsReachOperationZeroOfAnyImplementation)
{
    // A second implementation of the interface that overrides only the full eight-argument
    // listComics, to show that the shorter calls need nothing from the implementer.
    struct Substitute final : ComicServiceProtocol {
        // One entry per call: page size, tags, creator, author and team. Token, sort and category
        // are left out because the calls below pass std::nullopt for them.
        QList<std::tuple<qint64, std::optional<QStringList>, std::optional<QString>, std::optional<QString>,
            std::optional<QString>>>
            seen;
        QCoro::Task<ComicsListData> listComics(qint64 pageSize, std::optional<QString>, std::optional<ComicSort>,
            std::optional<QString>, std::optional<QStringList> tags, std::optional<QString> creatorId,
            std::optional<QString> author, std::optional<QString> team) override
        {
            seen.append({ pageSize, tags, creatorId, author, team });
            co_return ComicsListData {};
        }
        // None of these should run here. Since they are not coroutines, an unexpected call would
        // throw at the call itself.
        QCoro::Task<ComicDetailData> getComic(QString) override { throw APIError::serverError(); }
        QCoro::Task<QString> resolveComicId(QString) override { throw APIError::serverError(); }
        QCoro::Task<ComicLikeData> likeComic(QString) override { throw APIError::serverError(); }
        QCoro::Task<ComicLikeData> unlikeComic(QString) override { throw APIError::serverError(); }
        QCoro::Task<ComicTolimoData> tolimoComic(QString) override { throw APIError::serverError(); }
        QCoro::Task<ComicTolimoData> untolimoComic(QString) override { throw APIError::serverError(); }
    } substitute;
    // The calls must go through the base type. The override in Substitute has no default
    // arguments, and its declaration hides the interface's own listComics forms.
    ComicServiceProtocol& service = substitute;

    // The page sizes 1, 2 and 3 mark which call made which entry.
    test::await(service.listComics(1, std::nullopt, std::nullopt, std::nullopt));
    test::await(service.listComics(2, std::nullopt, std::nullopt, std::nullopt, kTags));
    test::await(service.listComics(3, std::nullopt, std::nullopt, std::nullopt, kTags, QStringLiteral("u1")));
    using Seen = decltype(substitute.seen)::value_type;
    // The parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(substitute.seen,
        (QList<Seen> { { 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
            { 2, kTags, std::nullopt, std::nullopt, std::nullopt },
            { 3, kTags, QStringLiteral("u1"), std::nullopt, std::nullopt } }));
}

} // namespace
