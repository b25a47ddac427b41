/*
 * Checks how APIEndpoint turns an operation and its arguments into the parts of an HTTP request:
 * method, path, query items, JSON body and the auth and signature flags. A table of endpoints with
 * hand-written expected values feeds one parameterized test, and a separate test ties the table's
 * leading rows to the order of the variant behind APIEndpoint, so rows can't be added or moved
 * freely. The remaining tests cover what the table can't express: a payload that fails to encode,
 * equality between endpoints, which strings may serve as path arguments, and the conversion
 * between HTTP methods and their texts. Nothing here opens a connection; each expectation is
 * compared with values computed in memory.
 */
#include "MorviKit/Networking/APIEndpoint.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace morvi;

namespace {

using E = APIEndpoint;
using M = HTTPMethod;

// Named values for the last two columns of a row. They are plain bools, so the compiler accepts
// them in the wrong order: auth comes first, signature second.
constexpr bool kAuth = true;
constexpr bool kNoAuth = false;
constexpr bool kSigned = true;
constexpr bool kUnsigned = false;

// Builds a payload holding a single event with fixed values, so that two calls with the same
// progress compare equal and a change in progress is the only difference between two payloads. The
// default of 0.5 has an exact binary form and reads back from JSON unchanged.
EngagementEventsPayload onePageView(std::optional<double> progress = 0.5)
{
    EngagementEvent event;
    event.eventId = QStringLiteral("ev1");
    event.eventType = EngagementEventType::pageViewed;
    event.sessionId = QStringLiteral("s1");
    event.comicId = QStringLiteral("c1");
    event.episodeId = QStringLiteral("e1");
    event.pageIndex = 3;
    // Passed on unchecked, which lets the payload failure test put NaN or infinity into an
    // otherwise valid event.
    event.progress = progress;
    // Larger than 32 bits can hold (the limit is about 4.29 billion), so a narrowed timestamp
    // would show up as a mismatch, yet well below 2^53, so a JSON number stored as a double keeps
    // it exact.
    event.clientTsMs = 1700000000123;
    return { { event } };
}

// Sets several filters at once so the Search row can pin the order of their query items. Two
// categories are given because a list is sent as a repeated name, categories=c1&categories=c2,
// rather than as one joined value.
SearchFilters fullFilters()
{
    SearchFilters f;
    f.categories = { QStringLiteral("c1"), QStringLiteral("c2") };
    f.tags = { QStringLiteral("t1") };
    f.translationTeams = { QStringLiteral("team") };
    f.languages = { QStringLiteral("vi") };
    f.finished = true;
    f.sortOrder = SearchSortOrder::mostBookmarked;
    return f;
}

// Tells an explicit false from a filter that was never set: this one must yield finished=false,
// while the default filters in the SearchDefaults row yield no finished item at all.
SearchFilters unfinishedOnly()
{
    SearchFilters f;
    f.finished = false;
    return f;
}

// One table row: an endpoint and everything expected of it. Rows are filled by position, so a new
// or moved field means editing each row, and neighbouring fields of the same type can be swapped
// without a compile error. No row sets both body and payload; an operation's JSON is expected from
// one accessor or the other.
struct EndpointCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // use only ASCII letters, digits and underscores, as GoogleTest demands.
    const char* name;
    APIEndpoint endpoint;
    M method;
    const char* path;
    // Expected apart from path because the arguments are exposed raw through pathArguments(). An
    // empty string stands for no arguments.
    const char* args;    // path arguments joined by ","
    // The order is the endpoint's own and need not follow its arguments: ListBookmarks takes the
    // folder first but sends pageSize before folderId. Some items have no argument behind them,
    // such as platform=ios for CheckAppUpdate and includeFacets=true for Search.
    const char* query;   // items as name=value joined by "&", unencoded, in order
    const char* body;    // JSON object from body(); nullptr: absent
    const char* payload; // JSON from bodyData(); nullptr: absent
    bool auth;
    bool sign;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// EndpointCase. Without it, a parameter would be printed as a dump of its raw bytes.
void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.name; }

// An omitted string argument. Omitted arguments of other types, such as a sort order, are written
// as std::nullopt because this constant is already typed as an optional string. It must be defined
// above the table, which copies it during static initialization.
const std::optional<QString> none;
// Decodes UTF-8, which the non-ASCII path argument case relies on. s("") is a present but empty
// string, not an omitted one: SearchFilters { s("") } expects "query=", whereas SearchFilters {}
// expects no query item.
QString s(const char* text) { return QString::fromUtf8(text); }

// One row per operation (the first 51, in declaration order), then the ordering and omission rows.
const EndpointCase kCases[] = {
    { "Login", E::Login { s("u"), s("pw") }, M::Post, "/auth/login", "", "",
        R"({"username":"u","password":"pw"})", nullptr, kNoAuth, kSigned },
    { "Register", E::Register { s("u"), s("pw"), s("Dee") }, M::Post, "/auth/register", "", "",
        R"({"username":"u","password":"pw","displayName":"Dee"})", nullptr, kNoAuth, kSigned },
    { "RefreshToken", E::RefreshToken { s("r1") }, M::Post, "/auth/refresh", "", "", R"({"refreshToken":"r1"})",
        nullptr, kNoAuth, kSigned },
    { "Logout", E::Logout { s("r1") }, M::Post, "/auth/logout", "", "", R"({"refreshToken":"r1"})", nullptr,
        kNoAuth, kUnsigned },
    { "ForgotPassword", E::ForgotPassword { s("u"), s("code"), s("new") }, M::Post, "/auth/forgot", "", "",
        R"({"username":"u","recoveryCode":"code","newPassword":"new"})", nullptr, kNoAuth, kSigned },
    { "ChangePassword", E::ChangePassword { s("old"), s("new") }, M::Patch, "/auth/password", "", "",
        R"({"currentPassword":"old","newPassword":"new"})", nullptr, kAuth, kUnsigned },
    { "Comics",
        E::Comics { 20, s("p2"), ComicSort::mostRead, s("action"), { s("a"), s("b") }, s("cr"), s("au"), s("tt") },
        M::Get, "/comics", "",
        "pageSize=20&pageToken=p2&sort=most_read&category=action&tags=a&tags=b&creatorId=cr&author=au"
        "&translationTeam=tt",
        nullptr, nullptr, kAuth, kUnsigned },
    { "ComicDetail", E::ComicDetail { s("c1") }, M::Get, "/comics/c1", "c1", "", nullptr, nullptr, kAuth, kSigned },
    { "LikeComic", E::LikeComic { s("c1") }, M::Post, "/comics/c1/like", "c1", "", nullptr, nullptr, kAuth, kUnsigned },
    { "UnlikeComic", E::UnlikeComic { s("c1") }, M::Delete, "/comics/c1/like", "c1", "", nullptr, nullptr, kAuth,
        kUnsigned },
    { "TolimoComic", E::TolimoComic { s("c1") }, M::Post, "/comics/c1/tolimo", "c1", "", nullptr, nullptr, kAuth,
        kUnsigned },
    { "UntolimoComic", E::UntolimoComic { s("c1") }, M::Delete, "/comics/c1/tolimo", "c1", "", nullptr, nullptr,
        kAuth, kUnsigned },
    { "Episodes", E::Episodes { s("c1"), 30, s("p2"), s("desc") }, M::Get, "/episodes", "",
        "comicId=c1&pageSize=30&pageToken=p2&sortOrder=desc", nullptr, nullptr, kAuth, kUnsigned },
    { "EpisodeDetail", E::EpisodeDetail { s("e1") }, M::Get, "/episodes/e1", "e1", "", nullptr, nullptr, kAuth,
        kUnsigned },
    { "EpisodeReaderContext", E::EpisodeReaderContext { s("e1"), 2, 3 }, M::Get, "/episodes/e1/reader-context", "e1",
        "beforeCount=2&afterCount=3", nullptr, nullptr, kAuth, kUnsigned },
    { "ComicPages", E::ComicPages { s("e1"), 20, s("p2") }, M::Get, "/comic-pages", "",
        "episodeId=e1&pageSize=20&pageToken=p2", nullptr, nullptr, kAuth, kSigned },
    { "Search", E::Search { s("naruto"), fullFilters(), s("p2") }, M::Get, "/comic-search", "",
        "query=naruto&pageToken=p2&categories=c1&categories=c2&tags=t1&translationTeams=team&languages=vi"
        "&finished=true&sort=most_bookmarked&includeFacets=true",
        nullptr, nullptr, kAuth, kUnsigned },
    { "Autocomplete", E::Autocomplete { s("nar") }, M::Get, "/comic-search/autocomplete", "", "prefix=nar", nullptr,
        nullptr, kAuth, kUnsigned },
    { "SearchFilters", E::SearchFilters { s("nar") }, M::Get, "/comic-search/filters", "", "query=nar", nullptr,
        nullptr, kAuth, kUnsigned },
    { "Categories", E::Categories { 50, s("p2") }, M::Get, "/categories", "", "pageSize=50&pageToken=p2", nullptr,
        nullptr, kAuth, kUnsigned },
    { "Tags", E::Tags { 50, s("p2"), s("kw") }, M::Get, "/tags", "", "pageSize=50&pageToken=p2&keyword=kw", nullptr,
        nullptr, kAuth, kUnsigned },
    { "Leaderboards", E::Leaderboards { TimeWindow::last7d }, M::Get, "/engagement/leaderboards", "", "window=7d",
        nullptr, nullptr, kAuth, kUnsigned },
    { "BookmarkLeaderboards", E::BookmarkLeaderboards { TimeWindow::last30d }, M::Get,
        "/engagement/bookmark-leaderboards", "", "window=30d", nullptr, nullptr, kAuth, kUnsigned },
    { "EngagementEvents", E::EngagementEvents { onePageView() }, M::Post, "/engagement/events", "", "", nullptr,
        R"({"events":[{"eventId":"ev1","eventType":"page_viewed","sessionId":"s1","comicId":"c1",)"
        R"("episodeId":"e1","pageIndex":3,"progress":0.5,"clientTsMs":1700000000123}]})",
        kAuth, kUnsigned },
    { "ReadingHistories", E::ReadingHistories { 20, s("p2") }, M::Get, "/reading-history", "",
        "pageSize=20&pageToken=p2", nullptr, nullptr, kAuth, kUnsigned },
    { "ReadingHistory", E::ReadingHistory { s("c1") }, M::Get, "/reading-history/c1", "c1", "", nullptr, nullptr,
        kAuth, kUnsigned },
    { "DeleteReadingHistory", E::DeleteReadingHistory { s("c1") }, M::Delete, "/reading-history/c1", "c1", "",
        nullptr, nullptr, kAuth, kUnsigned },
    { "UpsertReadingHistory",
        E::UpsertReadingHistory { s("c1"), { s("e1"), 3, s("Ep 3"), 4, 20, 1700000000123 } }, M::Put,
        "/reading-history/c1", "c1", "", nullptr,
        R"({"episodeId":"e1","episodeOrder":3,"episodeTitle":"Ep 3","pageIndex":4,"totalPages":20,)"
        R"("clientTsMs":1700000000123})",
        kAuth, kUnsigned },
    { "HomeRecommendations", E::HomeRecommendations { 10, s("p2") }, M::Get, "/recommendations/home", "",
        "pageSize=10&pageToken=p2", nullptr, nullptr, kAuth, kUnsigned },
    { "SimilarComics", E::SimilarComics { s("c1"), 6 }, M::Get, "/recommendations/comics/c1", "c1", "pageSize=6",
        nullptr, nullptr, kAuth, kUnsigned },
    { "UserProfile", E::UserProfile { s("u1") }, M::Get, "/users/u1", "u1", "", nullptr, nullptr, kAuth, kUnsigned },
    { "UpdateBio", E::UpdateBio { s("hi") }, M::Patch, "/users/me/bio", "", "", R"({"bio":"hi"})", nullptr, kAuth,
        kUnsigned },
    { "CreateBookmark", E::CreateBookmark { s("c1"), s("f1") }, M::Post, "/bookmarks", "", "",
        R"({"comicId":"c1","folderId":"f1"})", nullptr, kAuth, kUnsigned },
    { "DeleteBookmark", E::DeleteBookmark { s("c1") }, M::Delete, "/bookmarks/c1", "c1", "", nullptr, nullptr, kAuth,
        kUnsigned },
    { "MoveBookmark", E::MoveBookmark { s("c1"), s("f2") }, M::Patch, "/bookmarks/c1/move", "c1", "",
        R"({"toFolderId":"f2"})", nullptr, kAuth, kUnsigned },
    { "ListBookmarks", E::ListBookmarks { s("f1"), 20, s("p2") }, M::Get, "/bookmarks", "",
        "pageSize=20&folderId=f1&pageToken=p2", nullptr, nullptr, kAuth, kUnsigned },
    { "ListFolders", E::ListFolders { 20, s("p2") }, M::Get, "/bookmark-folders", "", "pageSize=20&pageToken=p2",
        nullptr, nullptr, kAuth, kUnsigned },
    { "CreateFolder", E::CreateFolder { s("Fav") }, M::Post, "/bookmark-folders", "", "", R"({"name":"Fav"})",
        nullptr, kAuth, kUnsigned },
    { "RenameFolder", E::RenameFolder { s("f1"), s("New") }, M::Patch, "/bookmark-folders/f1", "f1", "",
        R"({"name":"New"})", nullptr, kAuth, kUnsigned },
    { "DeleteFolder", E::DeleteFolder { s("f1") }, M::Delete, "/bookmark-folders/f1", "f1", "", nullptr, nullptr,
        kAuth, kUnsigned },
    { "ListComments", E::ListComments { s("comic"), s("c1"), 20, s("p2"), CommentSort::mostLiked }, M::Get,
        "/comments", "", "targetType=comic&targetId=c1&pageSize=20&pageToken=p2&sort=most_liked", nullptr, nullptr,
        kAuth, kUnsigned },
    { "CreateComment", E::CreateComment { s("comic"), s("c1"), s("hello"), s("m0") }, M::Post, "/comments", "", "",
        R"({"targetType":"comic","targetId":"c1","content":"hello","parentId":"m0"})", nullptr, kAuth, kUnsigned },
    { "DeleteComment", E::DeleteComment { s("m1") }, M::Delete, "/comments/m1", "m1", "", nullptr, nullptr, kAuth,
        kUnsigned },
    { "LikeComment", E::LikeComment { s("m1") }, M::Post, "/comments/m1/like", "m1", "", nullptr, nullptr, kAuth,
        kUnsigned },
    { "UnlikeComment", E::UnlikeComment { s("m1") }, M::Delete, "/comments/m1/like", "m1", "", nullptr, nullptr,
        kAuth, kUnsigned },
    { "ListReplies", E::ListReplies { s("m1"), 10, s("p2"), CommentSort::mostUpdated }, M::Get,
        "/comments/m1/replies", "m1", "pageSize=10&pageToken=p2&sort=most_updated", nullptr, nullptr, kAuth,
        kUnsigned },
    { "SharePreview", E::SharePreview { s("c1") }, M::Get, "/public/comics/c1/share-preview", "c1", "", nullptr,
        nullptr, kNoAuth, kUnsigned },
    { "SharePreviewByMorCode", E::SharePreviewByMorCode { s("MOR12") }, M::Get,
        "/public/comics/by-mor-code/MOR12/share-preview", "MOR12", "", nullptr, nullptr, kNoAuth, kUnsigned },
    { "CheckAppUpdate", E::CheckAppUpdate { s("morvi"), 42, s("1.2.0"), s("h"), s("beta"), s("vi-VN") }, M::Get,
        "/app-updates/check", "",
        "appCode=morvi&platform=ios&buildNumber=42&versionName=1.2.0&deviceIdHash=h&channel=beta&locale=vi-VN",
        nullptr, nullptr, kNoAuth, kUnsigned },
    { "DeleteAllReadingHistories", E::DeleteAllReadingHistories {}, M::Delete, "/reading-history", "", "", nullptr,
        nullptr, kAuth, kUnsigned },
    { "CurrentUser", E::CurrentUser {}, M::Get, "/users/me", "", "", nullptr, nullptr, kAuth, kUnsigned },

    // Optional arguments left out, and the orderings callers cannot see from the arguments.
    { "ComicsPageSizeOnly", E::Comics { 20, none, std::nullopt, none, {}, none, none, none }, M::Get, "/comics", "", "pageSize=20", nullptr, nullptr, kAuth,
        kUnsigned },
    { "ComicsEmptyTags", E::Comics { 20, none, std::nullopt, s("action"), {}, none, none, none }, M::Get, "/comics", "",
        "pageSize=20&category=action", nullptr, nullptr, kAuth, kUnsigned },
    { "EpisodesMinimal", E::Episodes { s("c1"), 30, none, none }, M::Get, "/episodes", "", "comicId=c1&pageSize=30", nullptr,
        nullptr, kAuth, kUnsigned },
    { "ComicPagesFirstPage", E::ComicPages { s("e1"), 20, none }, M::Get, "/comic-pages", "", "episodeId=e1&pageSize=20",
        nullptr, nullptr, kAuth, kSigned },
    { "SearchDefaults", E::Search { s(""), {}, none }, M::Get, "/comic-search", "", "query=&includeFacets=true", nullptr,
        nullptr, kAuth, kUnsigned },
    { "SearchUnfinished", E::Search { s("x"), unfinishedOnly(), none }, M::Get, "/comic-search", "",
        "query=x&finished=false&includeFacets=true", nullptr, nullptr, kAuth, kUnsigned },
    { "SearchFiltersWithoutQuery", E::SearchFilters {}, M::Get, "/comic-search/filters", "", "", nullptr, nullptr,
        kAuth, kUnsigned },
    { "SearchFiltersEmptyQuery", E::SearchFilters { s("") }, M::Get, "/comic-search/filters", "", "query=", nullptr,
        nullptr, kAuth, kUnsigned },
    { "ListBookmarksAllFolders", E::ListBookmarks { none, 20, none }, M::Get, "/bookmarks", "", "pageSize=20", nullptr,
        nullptr, kAuth, kUnsigned },
    { "CreateBookmarkNoFolder", E::CreateBookmark { s("c1"), none }, M::Post, "/bookmarks", "", "", R"({"comicId":"c1"})",
        nullptr, kAuth, kUnsigned },
    { "CreateCommentNoParent", E::CreateComment { s("comic"), s("c1"), s("hello"), none }, M::Post, "/comments", "", "",
        R"({"targetType":"comic","targetId":"c1","content":"hello"})", nullptr, kAuth, kUnsigned },
    { "ListCommentsUnsorted", E::ListComments { s("comic"), s("c1"), 20, none, std::nullopt }, M::Get, "/comments", "",
        "targetType=comic&targetId=c1&pageSize=20", nullptr, nullptr, kAuth, kUnsigned },
    { "CheckAppUpdateMinimal", E::CheckAppUpdate { s("morvi"), 42, s("1.2.0"), s("h"), none, none }, M::Get,
        "/app-updates/check", "", "appCode=morvi&platform=ios&buildNumber=42&versionName=1.2.0&deviceIdHash=h",
        nullptr, nullptr, kNoAuth, kUnsigned },
    { "UpsertWithoutClientTime", E::UpsertReadingHistory { s("c1"), { s("e1"), 3, s("Ep 3"), 0, 20, std::nullopt } }, M::Put,
        "/reading-history/c1", "c1", "", nullptr,
        R"({"episodeId":"e1","episodeOrder":3,"episodeTitle":"Ep 3","pageIndex":0,"totalPages":20})", kAuth,
        kUnsigned },
};

// Flattens the items into one string so that a single comparison covers names, values, order and
// repeats: tags=a followed by tags=b becomes "tags=a&tags=b", and an empty list becomes "".
// Nothing is escaped, so sample values should avoid & and =, which would blur where one item ends.
std::string joinedQuery(const QueryItems& items)
{
    QStringList parts;
    for (const auto& [name, value] : items)
        parts.append(name + QLatin1Char('=') + value);
    return parts.join(QLatin1Char('&')).toStdString();
}

// Turns JSON text into an object so that comparisons ignore key order and whitespace. Used for
// expected and actual text alike, so a typo in a table row is reported as a parse error too.
QJsonObject parsed(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void. After
    // a parse error the function carries on and returns an empty object, with the failure already
    // recorded.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.constData();
    return document.object();
}

// Needs no state of its own; it exists to give the parameterized test access to its row.
class Endpoint : public ::testing::TestWithParam<EndpointCase> { };

// Runs once per row. The EXPECT checks are independent, so one run can report several wrong parts
// of the same request; the two ASSERT checks end the row early because the lines after them
// dereference an optional.
TEST_P(Endpoint, DerivesTheRequest)
{
    const EndpointCase& c = GetParam();
    const APIEndpoint& e = c.endpoint;
    EXPECT_EQ(e.method(), c.method);
    EXPECT_EQ(e.path().toStdString(), c.path);
    EXPECT_EQ(e.pathArguments().join(QLatin1Char(',')).toStdString(), c.args);
    EXPECT_EQ(joinedQuery(e.queryItems()), c.query);
    EXPECT_EQ(e.requiresAuth(), c.auth);
    EXPECT_EQ(e.requiresSignature(), c.sign);

    const std::optional<QJsonObject> body = e.body();
    // Tests the pointer, not the text: nullptr means that no body is expected, which is different
    // from expecting an empty object.
    if (c.body) {
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(*body, parsed(c.body));
    } else {
        EXPECT_FALSE(body.has_value()) << "a case without a body must send no bytes, not {}";
    }

    const PayloadBytes payload = e.bodyData();
    // Applies to rows without a payload as well: having nothing to send is a normal result, not an
    // error.
    EXPECT_FALSE(payload.failed());
    if (c.payload) {
        ASSERT_TRUE(payload.bytes.has_value());
        // Indented JSON would contain line breaks and a space after each key's colon. Searching
        // the raw bytes for these works because no sample value contains either sequence. It has
        // to look at the bytes, since the parsed comparison below can't see formatting.
        EXPECT_FALSE(payload.bytes->contains('\n') || payload.bytes->contains("\": ")) << "compact JSON";
        EXPECT_EQ(parsed(*payload.bytes), parsed(c.payload));
    } else {
        EXPECT_FALSE(payload.bytes.has_value());
    }
}

// Names each test after its row instead of its index, giving
// Operations/Endpoint.DerivesTheRequest/Login, so a filter or a failure report still points to the
// same case when rows move.
INSTANTIATE_TEST_SUITE_P(Operations, Endpoint, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the table itself. Collecting variant indexes in a set makes the later rows harmless,
// since they repeat operations already seen, and the set reaches full size only if no operation
// lacks a row.
TEST(EndpointTable, HasARowForEveryOperation)
{
    std::set<size_t> seen;
    for (const EndpointCase& c : kCases)
        seen.insert(c.endpoint.value().index());
    // A deliberate literal: adding or removing an operation fails here until the number, the loop
    // bound below and the table are brought into line.
    EXPECT_EQ(std::variant_size_v<APIEndpoint::Case>, 51u);
    EXPECT_EQ(seen.size(), std::variant_size_v<APIEndpoint::Case>);
    // Requires row i to hold variant alternative i, for example ComicDetail at index 7. A new
    // operation's row therefore goes at its declaration position, and extra variants of an
    // operation belong after this leading block.
    for (size_t i = 0; i < 51; ++i)
        EXPECT_EQ(kCases[i].endpoint.value().index(), i) << kCases[i].name;
}

// JSON has no notation for NaN or infinity. Such a payload must be distinguishable from an absent
// one: both come without bytes, but only the failure sets failed() and carries an error text.
TEST(EndpointPayload, NumberJsonCannotHoldFailsInsteadOfSendingNothing)
{
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        // Adds the value to any failure message, as both values run through the same lines.
        SCOPED_TRACE(bad);
        const APIEndpoint e = E::EngagementEvents { onePageView(bad) };
        const PayloadBytes payload = e.bodyData();
        EXPECT_TRUE(payload.failed());
        EXPECT_FALSE(payload.bytes.has_value());
        // value_or folds a missing error into an empty one, so either of them fails the check.
        EXPECT_FALSE(payload.error.value_or(QString()).isEmpty());
        // body() is empty for a valid events payload too, so it gives no hint of the failure;
        // callers have to look at bodyData().
        EXPECT_FALSE(e.body().has_value());
    }
}

// Equality has to consider both the operation and its arguments. LikeComic and UnlikeComic with
// the same id show why arguments alone aren't enough: their paths are identical and only the case
// differs.
TEST(EndpointEquality, ComparesCaseAndArguments)
{
    const APIEndpoint detail = E::ComicDetail { s("c1") };
    EXPECT_EQ(detail, APIEndpoint(E::ComicDetail { s("c1") }));
    EXPECT_NE(detail, APIEndpoint(E::ComicDetail { s("c2") }));
    EXPECT_NE(APIEndpoint(E::LikeComic { s("c1") }), APIEndpoint(E::UnlikeComic { s("c1") }));

    // Compares separately built payloads, so equality has to reach the fields inside the event:
    // 0.5 equals 0.5, while 0.75 or an empty payload does not.
    const APIEndpoint events = E::EngagementEvents { onePageView(0.5) };
    EXPECT_EQ(events, APIEndpoint(E::EngagementEvents { onePageView(0.5) }));
    EXPECT_NE(events, APIEndpoint(E::EngagementEvents { onePageView(0.75) }));
    EXPECT_NE(events, APIEndpoint(E::EngagementEvents {}));
    // as<T>() yields a pointer to the arguments when the endpoint holds that case and null
    // otherwise, so callers can test and read in one step.
    ASSERT_NE(events.as<E::EngagementEvents>(), nullptr);
    EXPECT_EQ(events.as<E::ComicDetail>(), nullptr);
}

// An argument fills one path segment, so text that changes the path's structure is refused: a
// slash adds a segment, ? and # end the path, "." and ".." are resolved away, and a%2Fb could
// decode to a/b. The dot rule applies to the whole argument, which is why "..." and the dot inside
// a longer id remain valid.
TEST(PathArgument, RejectsWhatWouldNameAnotherResource)
{
    struct Case {
        const char* name;
        QString argument;
        bool valid;
    };
    // The Nul and C1Control rows build their QString from a QChar because s() can't produce them:
    // it stops at the first zero byte, and a lone 0x85 byte is not valid UTF-8.
    const Case cases[] = {
        { "PlainId", s("c1"), true },
        { "UnreservedPunctuation", s("a-b_c.d~e+f"), true },
        { "ThreeDots", s("..."), true },
        { "NonAscii", s("漫画"), true },
        { "Empty", s(""), false },
        { "Dot", s("."), false },
        { "DotDot", s(".."), false },
        { "Slash", s("a/b"), false },
        { "Question", s("a?b"), false },
        { "Hash", s("a#b"), false },
        { "Percent", s("a%2Fb"), false },
        { "Space", s("a b"), false },
        { "Tab", s("a\tb"), false },
        { "LineFeed", s("a\nb"), false },
        { "Nul", QString(QChar(0)), false },
        { "Delete", s("a\x7F"), false },
        { "C1Control", QString(QChar(0x85)), false },
    };
    for (const Case& c : cases) {
        // All rows share one test, so the trace is what identifies the failing one.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(APIEndpoint::isValidPathArgument(c.argument), c.valid);
    }
}

// Matching is case-sensitive and doesn't trim: "get", "Get" and "GET " with a trailing space all
// give no method, as does the empty string.
TEST(HTTPMethodText, ExactTextsOnly)
{
    struct Case {
        const char* text;
        std::optional<HTTPMethod> method;
    };
    const Case cases[] = {
        { "GET", M::Get }, { "POST", M::Post }, { "PUT", M::Put }, { "PATCH", M::Patch }, { "DELETE", M::Delete },
        { "get", std::nullopt }, { "Get", std::nullopt }, { "", std::nullopt }, { "GET ", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(httpMethodFromText(QString::fromLatin1(c.text)), c.method);
        // Only recognized texts can be converted back; for the others there is no method to
        // dereference. The round trip keeps the two functions in agreement, so "PATCH" must come
        // back as "PATCH".
        if (c.method) {
            // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(httpMethodText(*c.method), c.text);
        }
    }
}

} // namespace
