/*
 * Maps each service operation to the pieces of its HTTP request. A per-case `shapeOf` overload
 * builds one complete row (method, route, query, optional JSON object, auth and signing flags),
 * and the public accessors visit the stored case, rebuild that row and return a single field, so
 * nothing is cached and every answer follows from the case alone. Two cases carry payload records
 * instead of a plain object; those bypass the row and are encoded by `bodyData()`, which reports
 * failure in its result. Path arguments go in unescaped but are also listed separately, so a
 * caller can test them with `isValidPathArgument` before using the path.
 */
#include "MorviKit/Networking/APIEndpoint.h"

#include "MorviKit/Records/EnumStrings.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace morvi {

namespace {

using E = APIEndpoint;

/// A path and the arguments inserted into it, built from a pattern where each "{}" takes the next
/// argument.
struct Route {
    QString path;
    // The inserted strings, kept apart because the finished path no longer shows where an argument
    // begins or ends.
    QStringList arguments;
};

// Scans the pattern once, so "/comics/{}/like" with "42" gives the path "/comics/42/like" and the
// arguments ["42"]. Inserted text is not scanned again: an argument that itself contains "{}"
// stays as it is. The number of placeholders must match the number of arguments, since a surplus
// "{}" is copied literally and a surplus argument appears in neither result.
Route route(const char* pattern, std::initializer_list<QString> arguments = {})
{
    Route out;
    auto next = arguments.begin();
    for (const char* p = pattern; *p; ++p) {
        // Reading p[1] stays in bounds because p[0] is not the terminator here; at worst p[1] is.
        if (p[0] == '{' && p[1] == '}' && next != arguments.end()) {
            out.path += *next;
            out.arguments.append(*next);
            ++next;
            // Steps onto the closing brace; the loop's own increment then moves past it.
            ++p;
        } else {
            // Converts byte by byte as Latin-1, so patterns should stay plain ASCII.
            out.path += QLatin1Char(*p);
        }
    }
    return out;
}

/// Query items in the order they are added; absent optionals add nothing.
class Query {
public:
    // Appends without looking for an existing name, which is what lets addEach repeat one. Returns
    // the same object so that calls chain.
    Query& add(const char* name, const QString& value)
    {
        m_items.append({ QLatin1String(name), value });
        return *this;
    }
    Query& add(const char* name, const char* value) = delete; // would silently become a bool
    Query& add(const char* name, qint64 value) { return add(name, QString::number(value)); }
    Query& add(const char* name, bool value)
    {
        return add(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    template <StringEnum En>
    Query& add(const char* name, En value)
    {
        return add(name, toString(value));
    }
    // Picks the overload again from the contained type, so an optional enum or number is formatted
    // like a plain one. A present but empty string still adds an item with an empty value; only an
    // absent optional is skipped.
    template <typename T>
    Query& add(const char* name, const std::optional<T>& value)
    {
        if (value)
            add(name, *value);
        return *this;
    }
    // Repeats the name for each value: "tags" with ["a", "b"] adds tags=a and tags=b, in list
    // order. An empty list adds nothing.
    Query& addEach(const char* name, const QStringList& values)
    {
        for (const QString& value : values)
            add(name, value);
        return *this;
    }

    // Hands out a copy of the list, so a row may end a chain on a temporary Query: the items are
    // copied before the temporary is destroyed.
    operator QueryItems() const { return m_items; } // NOLINT: rows read as plain tables

private:
    QueryItems m_items;
};

/// Everything one case derives, kept together so each row reads like the operation's description.
struct Shape {
    HTTPMethod method;
    Route route;
    QueryItems query;
    // Absent means the row has no plain JSON object, which is different from an empty one. It is
    // also absent for the two cases whose payload goes through bodyData().
    std::optional<QJsonObject> body;
    // The rows fill this struct by position, and these two neighbours are both bool, so swapping
    // them would still compile. The named constants below keep the order readable.
    bool auth;
    bool sign;
};

constexpr bool kAuth = true;
constexpr bool kNoAuth = false;
constexpr bool kSigned = true;
constexpr bool kUnsigned = false;

const std::nullopt_t kNoBody = std::nullopt;

using M = HTTPMethod;

// clang-format off
Shape shapeOf(const E::Login& c)
{
    json::ObjectWriter w; w.put("username", c.username).put("password", c.password);
    // Signed but without the bearer token, a combination shared by login, registration, token
    // refresh and password recovery.
    return { M::Post, route("/auth/login"), {}, w.object(), kNoAuth, kSigned };
}
Shape shapeOf(const E::Register& c)
{
    json::ObjectWriter w;
    w.put("username", c.username).put("password", c.password).put("displayName", c.displayName);
    return { M::Post, route("/auth/register"), {}, w.object(), kNoAuth, kSigned };
}
Shape shapeOf(const E::RefreshToken& c)
{
    json::ObjectWriter w; w.put("refreshToken", c.refreshToken);
    return { M::Post, route("/auth/refresh"), {}, w.object(), kNoAuth, kSigned };
}
Shape shapeOf(const E::Logout& c)
{
    json::ObjectWriter w; w.put("refreshToken", c.refreshToken);
    // The refresh token travels in the body and no bearer token is asked for, so this call does
    // not depend on having a current access token.
    return { M::Post, route("/auth/logout"), {}, w.object(), kNoAuth, kUnsigned };
}
Shape shapeOf(const E::ForgotPassword& c)
{
    json::ObjectWriter w;
    w.put("username", c.username).put("recoveryCode", c.recoveryCode).put("newPassword", c.newPassword);
    return { M::Post, route("/auth/forgot"), {}, w.object(), kNoAuth, kSigned };
}
Shape shapeOf(const E::ChangePassword& c)
{
    json::ObjectWriter w; w.put("currentPassword", c.currentPassword).put("newPassword", c.newPassword);
    return { M::Patch, route("/auth/password"), {}, w.object(), kAuth, kUnsigned };
}
Shape shapeOf(const E::Comics& c)
{
    // Page size is sent even when it is 0, because it is not optional. With pageSize 20, tags
    // ["a", "b"] and nothing else set, the items are pageSize=20, tags=a, tags=b.
    return { M::Get, route("/comics"),
        Query().add("pageSize", c.pageSize).add("pageToken", c.pageToken).add("sort", c.sort)
            .add("category", c.category).addEach("tags", c.tags).add("creatorId", c.creatorId)
            .add("author", c.author).add("translationTeam", c.translationTeam),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::ComicDetail& c)
{
    // This row and ComicPages are the only two that ask for both the bearer token and a signature.
    return { M::Get, route("/comics/{}", { c.comicId }), {}, kNoBody, kAuth, kSigned };
}
Shape shapeOf(const E::LikeComic& c)
{
    return { M::Post, route("/comics/{}/like", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::UnlikeComic& c)
{
    return { M::Delete, route("/comics/{}/like", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::TolimoComic& c)
{
    return { M::Post, route("/comics/{}/tolimo", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::UntolimoComic& c)
{
    return { M::Delete, route("/comics/{}/tolimo", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::Episodes& c)
{
    return { M::Get, route("/episodes"),
        Query().add("comicId", c.comicId).add("pageSize", c.pageSize).add("pageToken", c.pageToken)
            .add("sortOrder", c.sortOrder),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::EpisodeDetail& c)
{
    return { M::Get, route("/episodes/{}", { c.episodeId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::EpisodeReaderContext& c)
{
    return { M::Get, route("/episodes/{}/reader-context", { c.episodeId }),
        Query().add("beforeCount", c.beforeCount).add("afterCount", c.afterCount),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::ComicPages& c)
{
    return { M::Get, route("/comic-pages"),
        Query().add("episodeId", c.episodeId).add("pageSize", c.pageSize).add("pageToken", c.pageToken),
        kNoBody, kAuth, kSigned };
}
Shape shapeOf(const E::Search& c)
{
    // The unqualified name here is the record morvi::SearchFilters, not the endpoint case
    // E::SearchFilters handled further down.
    const SearchFilters& f = c.filters;
    Query q;
    q.add("query", c.query).add("pageToken", c.pageToken).addEach("categories", f.categories)
        .addEach("tags", f.tags).addEach("translationTeams", f.translationTeams)
        .addEach("languages", f.languages).add("finished", f.finished);
    // Relevance is the service's own default and is never sent.
    if (f.sortOrder != SearchSortOrder::relevance)
        q.add("sort", f.sortOrder);
    // Added last and for every search, including requests for later pages.
    q.add("includeFacets", true);
    return { M::Get, route("/comic-search"), q, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::Autocomplete& c)
{
    return { M::Get, route("/comic-search/autocomplete"), Query().add("prefix", c.query), kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::SearchFilters& c)
{
    return { M::Get, route("/comic-search/filters"), Query().add("query", c.query), kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::Categories& c)
{
    return { M::Get, route("/categories"), Query().add("pageSize", c.pageSize).add("pageToken", c.pageToken),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::Tags& c)
{
    return { M::Get, route("/tags"),
        Query().add("pageSize", c.pageSize).add("pageToken", c.pageToken).add("keyword", c.keyword),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::Leaderboards& c)
{
    return { M::Get, route("/engagement/leaderboards"), Query().add("window", c.window), kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::BookmarkLeaderboards& c)
{
    return { M::Get, route("/engagement/bookmark-leaderboards"), Query().add("window", c.window),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::EngagementEvents&)
{
    // A POST whose body is not in the row: the events are encoded by bodyData(), because writing
    // them can fail and the row has no place for an error.
    return { M::Post, route("/engagement/events"), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::ReadingHistories& c)
{
    return { M::Get, route("/reading-history"), Query().add("pageSize", c.pageSize).add("pageToken", c.pageToken),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::ReadingHistory& c)
{
    return { M::Get, route("/reading-history/{}", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::DeleteReadingHistory& c)
{
    return { M::Delete, route("/reading-history/{}", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::UpsertReadingHistory& c)
{
    // The comic id goes into the path here, while the record is encoded by bodyData(), so body()
    // answers nothing for this PUT.
    return { M::Put, route("/reading-history/{}", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::HomeRecommendations& c)
{
    return { M::Get, route("/recommendations/home"), Query().add("pageSize", c.pageSize).add("pageToken", c.pageToken),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::SimilarComics& c)
{
    return { M::Get, route("/recommendations/comics/{}", { c.comicId }), Query().add("pageSize", c.pageSize),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::UserProfile& c)
{
    return { M::Get, route("/users/{}", { c.userId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::UpdateBio& c)
{
    json::ObjectWriter w; w.put("bio", c.bio);
    return { M::Patch, route("/users/me/bio"), {}, w.object(), kAuth, kUnsigned };
}
Shape shapeOf(const E::CreateBookmark& c)
{
    json::ObjectWriter w; w.put("comicId", c.comicId).put("folderId", c.folderId);
    return { M::Post, route("/bookmarks"), {}, w.object(), kAuth, kUnsigned };
}
Shape shapeOf(const E::DeleteBookmark& c)
{
    return { M::Delete, route("/bookmarks/{}", { c.comicId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::MoveBookmark& c)
{
    json::ObjectWriter w; w.put("toFolderId", c.toFolderId);
    // Only the comic id is a path argument; the target folder is in the body and so does not
    // appear in pathArguments().
    return { M::Patch, route("/bookmarks/{}/move", { c.comicId }), {}, w.object(), kAuth, kUnsigned };
}
Shape shapeOf(const E::ListBookmarks& c)
{
    // The service expects pageSize first, although the folder is the first argument.
    return { M::Get, route("/bookmarks"),
        Query().add("pageSize", c.pageSize).add("folderId", c.folderId).add("pageToken", c.pageToken),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::ListFolders& c)
{
    return { M::Get, route("/bookmark-folders"), Query().add("pageSize", c.pageSize).add("pageToken", c.pageToken),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::CreateFolder& c)
{
    json::ObjectWriter w; w.put("name", c.name);
    return { M::Post, route("/bookmark-folders"), {}, w.object(), kAuth, kUnsigned };
}
Shape shapeOf(const E::RenameFolder& c)
{
    json::ObjectWriter w; w.put("name", c.name);
    return { M::Patch, route("/bookmark-folders/{}", { c.folderId }), {}, w.object(), kAuth, kUnsigned };
}
Shape shapeOf(const E::DeleteFolder& c)
{
    return { M::Delete, route("/bookmark-folders/{}", { c.folderId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::ListComments& c)
{
    return { M::Get, route("/comments"),
        Query().add("targetType", c.targetType).add("targetId", c.targetId).add("pageSize", c.pageSize)
            .add("pageToken", c.pageToken).add("sort", c.sort),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::CreateComment& c)
{
    json::ObjectWriter w;
    w.put("targetType", c.targetType).put("targetId", c.targetId).put("content", c.content)
        .put("parentId", c.parentId);
    return { M::Post, route("/comments"), {}, w.object(), kAuth, kUnsigned };
}
Shape shapeOf(const E::DeleteComment& c)
{
    return { M::Delete, route("/comments/{}", { c.commentId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::LikeComment& c)
{
    return { M::Post, route("/comments/{}/like", { c.commentId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::UnlikeComment& c)
{
    return { M::Delete, route("/comments/{}/like", { c.commentId }), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::ListReplies& c)
{
    return { M::Get, route("/comments/{}/replies", { c.commentId }),
        Query().add("pageSize", c.pageSize).add("pageToken", c.pageToken).add("sort", c.sort),
        kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::SharePreview& c)
{
    return { M::Get, route("/public/comics/{}/share-preview", { c.comicId }), {}, kNoBody, kNoAuth, kUnsigned };
}
Shape shapeOf(const E::SharePreviewByMorCode& c)
{
    return { M::Get, route("/public/comics/by-mor-code/{}/share-preview", { c.morCode }), {}, kNoBody,
        kNoAuth, kUnsigned };
}
Shape shapeOf(const E::CheckAppUpdate& c)
{
    // The platform is wrapped in QStringLiteral because the overload taking a bare string literal
    // is deleted.
    return { M::Get, route("/app-updates/check"),
        Query().add("appCode", c.appCode).add("platform", QStringLiteral("ios")).add("buildNumber", c.buildNumber)
            .add("versionName", c.versionName).add("deviceIdHash", c.deviceIdHash).add("channel", c.channel)
            .add("locale", c.locale),
        kNoBody, kNoAuth, kUnsigned };
}
Shape shapeOf(const E::DeleteAllReadingHistories&)
{
    // The same path and method as DeleteReadingHistory without the id. An empty id there would
    // give "/reading-history/", one slash away from clearing everything, which is one reason empty
    // path arguments must be rejected.
    return { M::Delete, route("/reading-history"), {}, kNoBody, kAuth, kUnsigned };
}
Shape shapeOf(const E::CurrentUser&)
{
    // The case's own token is not part of the row: auth stays on either way, and ownBearerToken()
    // tells which token to send.
    return { M::Get, route("/users/me"), {}, kNoBody, kAuth, kUnsigned };
}
// clang-format on

Shape shapeOf(const E::Case& c)
{
    // Overload resolution picks the row at compile time. A new case needs its overload above this
    // function: without one, the value would convert back into a Case and this function would call
    // itself without end.
    return std::visit([](const auto& value) { return shapeOf(value); }, c);
}

/// Qt writes NaN and infinities as null without a word; find them first so the call can fail.
/// Answers the key path of the first one, or nothing.
std::optional<QString> findNonFinite(const QJsonValue& value, const QString& at)
{
    // Integers count as doubles in QJsonValue too, so every number passes this test.
    if (value.isDouble()) {
        if (!std::isfinite(value.toDouble()))
            return at;
    } else if (value.isObject()) {
        // Held in a named object so that begin() and end() refer to the same container.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Builds the key path on the way down: a NaN inside {"events": [{"progress": NaN}]} is
            // reported as "events[0].progress". The empty check keeps the root from adding a
            // leading dot.
            const QString child = at.isEmpty() ? it.key() : at + QLatin1Char('.') + it.key();
            if (std::optional<QString> found = findNonFinite(it.value(), child))
                return found;
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (std::optional<QString> found = findNonFinite(array.at(i), at + QStringLiteral("[%1]").arg(i)))
                return found;
        }
    }
    return std::nullopt;
}

// Sets exactly one of the two members: the bytes, or the message naming the offending key path.
// The check has to come before the writing, since afterwards a NaN could not be told from a real
// null.
PayloadBytes encodePayload(const QJsonObject& object)
{
    if (const std::optional<QString> where = findNonFinite(object, QString()))
        return { std::nullopt,
            QStringLiteral("The request body cannot be written as JSON: '%1' is not a finite number").arg(*where) };
    return { json::toCompactBytes(object), std::nullopt };
}

} // namespace

bool APIEndpoint::EngagementEvents::operator==(const EngagementEvents& other) const
{
    // Events have no equality of their own; a fake compares what would be sent, field by field.
    const auto same = [](const EngagementEvent& a, const EngagementEvent& b) {
        // A field added to EngagementEvent must be added here as well, or two events differing
        // only in that field would compare equal.
        return a.eventId == b.eventId && a.eventType == b.eventType && a.sessionId == b.sessionId
            && a.comicId == b.comicId && a.episodeId == b.episodeId && a.pageIndex == b.pageIndex
            && a.totalPages == b.totalPages && a.progress == b.progress && a.timeSpentMs == b.timeSpentMs
            && a.clientTsMs == b.clientTsMs && a.metadata == b.metadata;
    };
    // Passing both end iterators makes lists of different lengths unequal instead of reading past
    // the shorter one. Order counts: the same events in another order are not equal.
    return std::equal(payload.events.begin(), payload.events.end(), other.payload.events.begin(),
        other.payload.events.end(), same);
}

HTTPMethod APIEndpoint::method() const
{
    return shapeOf(m_case).method;
}

QString APIEndpoint::path() const
{
    return shapeOf(m_case).route.path;
}

QStringList APIEndpoint::pathArguments() const
{
    return shapeOf(m_case).route.arguments;
}

QueryItems APIEndpoint::queryItems() const
{
    return shapeOf(m_case).query;
}

std::optional<QJsonObject> APIEndpoint::body() const
{
    return shapeOf(m_case).body;
}

PayloadBytes APIEndpoint::bodyData() const
{
    // The record's own encoding can throw; the exception is turned into the error member here, so
    // callers handle it the same way as a non-finite number.
    if (const auto* c = as<EngagementEvents>()) {
        try {
            return encodePayload(c->payload.toJson());
        } catch (const EngagementEncodingError& error) {
            return { std::nullopt, error.message() };
        }
    }
    if (const auto* c = as<UpsertReadingHistory>())
        return encodePayload(c->payload.toJson());
    // Neither bytes nor error: failed() is false, meaning that this case has no payload record,
    // not that encoding went wrong. Such a case may still have an object in body().
    return {};
}

// Nothing is returned both for other cases and for a CurrentUser that names no token; either way
// the request uses the session's token if it requires auth.
std::optional<QString> APIEndpoint::ownBearerToken() const
{
    if (const auto* currentUser = as<CurrentUser>())
        return currentUser->bearerToken;
    return std::nullopt;
}

bool APIEndpoint::requiresAuth() const
{
    return shapeOf(m_case).auth;
}

bool APIEndpoint::requiresSignature() const
{
    return shapeOf(m_case).sign;
}

bool APIEndpoint::isValidPathArgument(QStringView argument)
{
    // Dots are refused only as the whole argument, where they would be path steps; "a..b" passes.
    if (argument.isEmpty() || argument == u"." || argument == u"..")
        return false;
    // Arguments are inserted unescaped, so a separator would change the request's target:
    // DeleteComment with the id "7/like" would give "/comments/7/like", which with the same DELETE
    // method is UnlikeComment for comment 7. A "%" is refused because it could start an escape
    // that decodes to such a character.
    for (const QChar ch : argument) {
        switch (ch.unicode()) {
        case '/':
        case '?':
        case '#':
        case '%':
        case ' ':
            return false;
        default:
            // Catches tabs, line breaks and the other control characters by Unicode category;
            // remaining characters, including non-ASCII letters, are accepted.
            if (ch.category() == QChar::Other_Control)
                return false;
        }
    }
    return true;
}

} // namespace morvi
