// Comments: the seeded ones (short codes, HTML-like and long text, threads), orders and
// paging, posting, replying, liking and deleting.

#include "ServiceHttp.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

// Holds the target without a page size, so each use appends "&pageSize=..." and whatever else it
// needs.
const QByteArray kComic1 = "/comments?targetType=comic&targetId=comic-0001";

/// Checks the field types of a comment and of the replies it previews, recursively.
void expectCommentShape(const QJsonObject& c, int depth = 0)
{
    // Traces of nested calls add up, so a failure in a previewed reply is printed with its own id
    // and those of the comments above it.
    SCOPED_TRACE(c.value(QStringLiteral("id")).toString().toStdString());
    for (const char* key : { "id", "targetType", "targetId", "content", "createdAt", "updatedAt" })
        EXPECT_TRUE(c.value(QLatin1String(key)).isString()) << key;
    for (const char* key : { "totalLikes", "totalReplies", "totalTolimo" })
        EXPECT_TRUE(c.value(QLatin1String(key)).isDouble()) << key;
    for (const char* key : { "isLiked", "isTolimo" })
        EXPECT_TRUE(c.value(QLatin1String(key)).isBool()) << key;
    // A missing user reads as an empty object and then fails on each of these fields.
    const QJsonObject user = c.value(QStringLiteral("user")).toObject();
    for (const char* key : { "id", "displayName", "username", "bio", "avatarUrl", "createdAt" })
        EXPECT_TRUE(user.value(QLatin1String(key)).isString()) << "user." << key;
    const QJsonValue parent = c.value(QStringLiteral("parentId"));
    // Only a top-level comment has no parent, and it must say so with null: a missing key is
    // undefined and fails. Any reply reached through the recursion must name its parent.
    EXPECT_TRUE(depth == 0 ? parent.isNull() : parent.isString());
    const QJsonValue replies = c.value(QStringLiteral("latestReplies"));
    EXPECT_TRUE(replies.isNull() || replies.isArray());
    // Null turns into an empty array here, so a comment without previewed replies ends the
    // recursion.
    for (const QJsonValue& reply : replies.toArray())
        expectCommentShape(reply.toObject(), depth + 1);
}

// Each test starts its own service with twelve comics, so comments posted, liked or deleted in one
// test don't show in the counts of another. post() writes as a chosen reader and listed() reads a
// comment back as a chosen reader, which lets a test compare what two readers see.
class ServiceComments : public ::testing::Test {
protected:
    // The reader is signed in only once the service is known to run, and an empty token stops the
    // test before its body.
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        access = signedInReader(service, QStringLiteral("reader"));
        ASSERT_FALSE(access.isEmpty());
    }

    // Returns the whole reply and not just the comment, so callers can check the status first.
    // Without a parent, the parentId key is left out of the body instead of being sent as null.
    HttpReply post(const QString& token, const QString& comic, const QString& content, const std::optional<QString>& parent = std::nullopt)
    {
        QJsonObject body { { QStringLiteral("targetType"), QStringLiteral("comic") }, { QStringLiteral("targetId"), comic }, { QStringLiteral("content"), content } };
        if (parent)
            body.insert(QStringLiteral("parentId"), *parent);
        return http.call("POST", "/comments", token, body);
    }

    /// The top-level comment `id` as listed for `token`.
    QJsonObject listed(const QString& id, const QString& token, const QByteArray& list = kComic1)
    {
        // Goes through the whole list, since the comment may be on a later page. Only the top
        // level is searched, so the id of a reply isn't found. The token matters because isLiked
        // depends on who asks.
        const ListWalk walk = walkList(http, list + "&pageSize=50", QStringLiteral("comments"), token);
        for (const QJsonValue& c : walk.items)
            if (c.toObject().value(QStringLiteral("id")).toString() == id)
                return c.toObject();
        // An empty object stands for "not listed"; the deletion check relies on it.
        return {};
    }

    // Comes before http, which is constructed from it.
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("12") } };
    ServiceHttp http { service };
    QString access;
};

} // namespace

TEST_F(ServiceComments, SeededCommentsCarryEveryKindOfText)
{
    // Four a page spreads the ten or more comments over at least three pages, so the total is
    // compared on several of them.
    const ListWalk walk = walkList(http, kComic1 + "&pageSize=4", QStringLiteral("comments"), access);
    ASSERT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
    ASSERT_GE(walk.items.size(), 10);
    // The total covers the top-level comments of the whole list, and it must be the same on each
    // page while the walk goes on.
    for (const QJsonObject& page : walk.pages)
        EXPECT_EQ(page.value(QStringLiteral("totalCount")).toInteger(), walk.items.size());

    QStringList texts;
    for (const QJsonValue& c : walk.items) {
        expectCommentShape(c.toObject());
        texts << c.toObject().value(QStringLiteral("content")).toString();
    }
    struct Kind {
        const char* what;
        QRegularExpression pattern;
    };
    // The digit patterns are kept apart because [0-9] matches ASCII digits only, so a code in
    // full-width digits needs one of its own. For long text the dot also matches line breaks, so
    // 1200 characters count across several lines.
    const Kind kinds[] = {
        { "a short code as stored", QRegularExpression(QStringLiteral("\\bMC[0-9]{7}\\b")) },
        { "a short code in lower case without padding", QRegularExpression(QStringLiteral("\\bmc[0-9]{1,7}\\b")) },
        { "a short code with full-width digits", QRegularExpression(QStringLiteral("MC[\\x{FF10}-\\x{FF19}]{7}")) },
        { "bold markup", QRegularExpression(QStringLiteral("<b>")) },
        { "an image tag", QRegularExpression(QStringLiteral("<img src=")) },
        { "a line break", QRegularExpression(QStringLiteral("\\n")) },
        { "long text", QRegularExpression(QStringLiteral("^.{1200,}$"), QRegularExpression::DotMatchesEverythingOption) },
        // Beyond Latin-1 and not a full-width digit: text stored as UTF-8 read as such, not as Latin-1.
        { "text in another script", QRegularExpression(QStringLiteral("[\\x{0100}-\\x{FF0F}\\x{FF1A}-\\x{10FFFF}]")) },
    };
    for (const Kind& kind : kinds) {
        // One matching comment is enough for each kind. The assertion after it must stay fatal,
        // because the code below dereferences the iterator.
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const QString& t) { return kind.pattern.match(t).hasMatch(); });
        ASSERT_NE(found, texts.end()) << kind.what;
        // Codes in comments name real comics.
        if (QByteArray(kind.what).startsWith("a short code as stored")) {
            // Takes just the matched code out of the surrounding text. It already has its seven
            // digits, so it can go into the address without padding.
            const QString code = kind.pattern.match(*found).captured(0);
            EXPECT_EQ(http.get("/public/comics/by-mor-code/" + code.toLatin1() + "/share-preview", {}).status, 200) << qPrintable(code);
        }
    }

    // A thread longer than its preview: the preview holds the latest three, oldest first.
    const QJsonObject thread = listed(QStringLiteral("cm-0001-01"), access);
    ASSERT_FALSE(thread.isEmpty());
    // Five replies against a preview of three make the shortening visible.
    EXPECT_EQ(thread.value(QStringLiteral("totalReplies")).toInteger(), 5);
    const ListWalk replies = walkList(http, "/comments/cm-0001-01/replies?pageSize=2", QStringLiteral("comments"), access);
    ASSERT_TRUE(replies.failure.isEmpty());
    ASSERT_EQ(replies.items.size(), 5);
    // The replies are listed oldest first, so leaving out the first two of five leaves the 3rd,
    // 4th and 5th, in the same order as the preview.
    EXPECT_EQ(idsOf(thread.value(QStringLiteral("latestReplies"))), idsOf(replies.items).mid(2));
    for (const QJsonValue& reply : replies.items)
        EXPECT_EQ(reply.toObject().value(QStringLiteral("parentId")).toString(), QStringLiteral("cm-0001-01"));
}

TEST_F(ServiceComments, OrdersAndPaging)
{
    struct Case {
        const char* sort;
        const char* field; // non-increasing
    };
    // The empty entry sends no sort at all and must give the same kind of order as "most_updated",
    // which makes that the default.
    const Case cases[] = { { "", "updatedAt" }, { "most_updated", "updatedAt" }, { "most_liked", "totalLikes" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        // An empty name leaves the parameter out completely; "&sort=" with nothing after it would
        // be a different request.
        const QByteArray sort = *c.sort ? QByteArray("&sort=") + c.sort : QByteArray();
        const ListWalk walk = walkList(http, kComic1 + "&pageSize=4" + sort, QStringLiteral("comments"), access);
        ASSERT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
        const QStringList ids = idsOf(walk.items);
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        for (qsizetype i = 1; i < walk.items.size(); ++i) {
            const QJsonValue a = walk.items[i - 1].toObject().value(QLatin1String(c.field));
            const QJsonValue b = walk.items[i].toObject().value(QLatin1String(c.field));
            // Dates are compared as text and likes as numbers, and equal neighbours pass, which
            // matters for likes, where ties are to be expected.
            EXPECT_TRUE(a.isString() ? a.toString() >= b.toString() : a.toInteger() >= b.toInteger()) << i;
        }
    }
    // A name the service doesn't know is refused; it doesn't fall back to the default order.
    EXPECT_EQ(http.get(kComic1 + "&pageSize=4&sort=newest", access).status, 400);
    // This token comes from the default order, so using it with "most_liked" has to be refused.
    const QString token = http.get(kComic1 + "&pageSize=4", access).data().value(QStringLiteral("nextPageToken")).toString();
    EXPECT_EQ(http.get(kComic1 + "&pageSize=4&sort=most_liked&pageToken=" + token.toLatin1(), access).status, 400); // another order's token
}

TEST_F(ServiceComments, PostReplyLikeAndDelete)
{
    const QString me = http.get("/users/me", access).data().value(QStringLiteral("id")).toString();
    // Contains markup, a short code in lower case and a line break, all of which must come back
    // exactly as sent.
    const QString text = QStringLiteral("<b>kept</b> as written, see mc42 \n ok");
    const HttpReply created = post(access, QStringLiteral("comic-0002"), text);
    ASSERT_EQ(created.status, 201) << created.body.constData();
    const QJsonObject comment = created.data();
    // The id of this comment is used for the reply, the likes and the deletion that follow, so the
    // steps of this test depend on their order.
    const QString id = comment.value(QStringLiteral("id")).toString();
    EXPECT_EQ(comment.value(QStringLiteral("content")).toString(), text);
    EXPECT_EQ(comment.value(QStringLiteral("userId")).toString(), me);
    EXPECT_EQ(comment.value(QStringLiteral("targetType")).toString(), QStringLiteral("comic"));
    EXPECT_EQ(comment.value(QStringLiteral("targetId")).toString(), QStringLiteral("comic-0002"));
    EXPECT_TRUE(comment.value(QStringLiteral("parentId")).isNull());
    for (const char* key : { "createdAt", "updatedAt" })
        EXPECT_TRUE(comment.value(QLatin1String(key)).isString()) << key;

    // A reply names its parent, counts on it and makes it the most recently updated.
    const QString other = signedInReader(service, QStringLiteral("other"));
    // This comment is posted after the first one and competes with it for the top place, so the
    // first can get back there only through its reply.
    ASSERT_EQ(post(other, QStringLiteral("comic-0002"), QStringLiteral("a later comment")).status, 201);
    // Moves the service's clock on so that the reply gets a later time than both comments.
    // Otherwise the times could be equal and the order below would prove nothing.
    ASSERT_TRUE(service.advanceClock(1000));
    const HttpReply reply = post(other, QStringLiteral("comic-0002"), QStringLiteral("Agreed"), id);
    ASSERT_EQ(reply.status, 201);
    EXPECT_EQ(reply.data().value(QStringLiteral("parentId")).toString(), id);
    const QByteArray list = "/comments?targetType=comic&targetId=comic-0002";
    // With one item a page, the first id is the most recently updated comment.
    EXPECT_EQ(idsOf(http.get(list + "&pageSize=1&sort=most_updated", access).data().value(QStringLiteral("comments"))).value(0), id);
    const QJsonObject withReply = listed(id, access, list);
    EXPECT_EQ(withReply.value(QStringLiteral("totalReplies")).toInteger(), 1);
    EXPECT_EQ(idsOf(withReply.value(QStringLiteral("latestReplies"))), QStringList { reply.data().value(QStringLiteral("id")).toString() });

    // Likes: changed only when the state changes, counted over readers, seen per reader.
    struct Step {
        const char* what;
        QString token;
        QByteArray method;
        bool liked, changed;
        qint64 likes;
        bool iLike; // as this reader sees the comment afterwards
    };
    // The steps build on each other and can't be reordered: the like count runs 1, 1, 2, 1, 1.
    // When the other reader likes, iLike stays true because the first reader's own like is still
    // there.
    const Step steps[] = {
        { "like", access, "POST", true, true, 1, true },
        { "like again", access, "POST", true, false, 1, true },
        { "another reader likes", other, "POST", true, true, 2, true },
        { "unlike", access, "DELETE", false, true, 1, false },
        { "unlike again", access, "DELETE", false, false, 1, false },
    };
    // The last stateVersion seen for each reader, keyed by token, since versions are compared only
    // between calls of the same reader.
    QHash<QString, qint64> versions;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const HttpReply answer = http.call(step.method, "/comments/" + id.toLatin1() + "/like", step.token);
        ASSERT_EQ(answer.status, 200);
        const QJsonObject data = answer.data();
        EXPECT_EQ(data.value(QStringLiteral("commentId")).toString(), id);
        EXPECT_EQ(data.value(QStringLiteral("isLiked")).toBool(), step.liked);
        EXPECT_EQ(data.value(QStringLiteral("changed")).toBool(), step.changed);
        const qint64 version = data.value(QStringLiteral("stateVersion")).toInteger();
        if (versions.contains(step.token)) {
            // The version must grow exactly when the state changed: repeating a like must not
            // raise it, the unlike after it must. A reader's first call has nothing to compare
            // with and only stores its version.
            EXPECT_EQ(version > versions.value(step.token), step.changed);
        }
        versions.insert(step.token, version);
        // Read back as the first reader even after the other one's step, so that a like given by
        // someone else shows in the count but not in isLiked.
        const QJsonObject seen = listed(id, access, list);
        EXPECT_EQ(seen.value(QStringLiteral("totalLikes")).toInteger(), step.likes);
        EXPECT_EQ(seen.value(QStringLiteral("isLiked")).toBool(), step.iLike);
    }

    // Only the author deletes; the thread goes with it.
    EXPECT_EQ(http.call("DELETE", "/comments/" + id.toLatin1(), other).status, 403);
    // The author's deletion comes after the refused one, which needs the comment to exist still.
    const HttpReply deleted = http.call("DELETE", "/comments/" + id.toLatin1(), access);
    ASSERT_EQ(deleted.status, 200);
    EXPECT_TRUE(deleted.data().value(QStringLiteral("success")).toBool());
    // After the deletion the comment's reply list is gone, and so is the reply itself, although
    // another reader wrote it.
    EXPECT_EQ(http.get("/comments/" + id.toLatin1() + "/replies?pageSize=5", access).status, 404);
    EXPECT_EQ(http.call("POST", "/comments/" + reply.data().value(QStringLiteral("id")).toString().toLatin1() + "/like", access).status, 404);
    EXPECT_TRUE(listed(id, access, list).isEmpty());
}

TEST_F(ServiceComments, BadInputAndUnknownIds)
{
    // A raw request and the status it should get; the name appears in the message when the row
    // fails.
    struct Case {
        const char* what;
        QByteArray method;
        QByteArray target;
        QByteArray body;
        int status;
    };
    const QByteArray longText = QByteArray(2001, 'a');
    // The status tells the kinds of error apart: 400 for input that can't be accepted, 404 for an
    // id that doesn't exist, 403 for a comment that exists but belongs to someone else. The parent
    // cm-0001-01 does exist, but under comic-0001, so naming it for comic-0002 is 400 and not 404.
    // In the raw literals "\n" stays a JSON escape and becomes a line break only when the body is
    // parsed.
    const Case cases[] = {
        { "empty content", "POST", "/comments", R"({"targetType":"comic","targetId":"comic-0001","content":""})", 400 },
        { "blank content", "POST", "/comments", R"({"targetType":"comic","targetId":"comic-0001","content":" \n "})", 400 },
        { "content too long", "POST", "/comments", R"({"targetType":"comic","targetId":"comic-0001","content":")" + longText + "\"}", 400 },
        { "no content", "POST", "/comments", R"({"targetType":"comic","targetId":"comic-0001"})", 400 },
        { "unknown target type", "POST", "/comments", R"({"targetType":"episode","targetId":"ep-0001-001","content":"hi"})", 400 },
        { "unknown comic", "POST", "/comments", R"({"targetType":"comic","targetId":"no-such-comic","content":"hi"})", 404 },
        { "unknown parent", "POST", "/comments", R"({"targetType":"comic","targetId":"comic-0001","content":"hi","parentId":"cm-nope"})", 404 },
        { "parent on another comic", "POST", "/comments", R"({"targetType":"comic","targetId":"comic-0002","content":"hi","parentId":"cm-0001-01"})", 400 },
        { "list without target", "GET", "/comments?targetType=comic&pageSize=5", "", 400 },
        { "list of an unknown comic", "GET", "/comments?targetType=comic&targetId=no-such-comic&pageSize=5", "", 404 },
        { "replies of an unknown comment", "GET", "/comments/cm-nope/replies?pageSize=5", "", 404 },
        { "like an unknown comment", "POST", "/comments/cm-nope/like", "", 404 },
        { "unlike an unknown comment", "DELETE", "/comments/cm-nope/like", "", 404 },
        { "delete an unknown comment", "DELETE", "/comments/cm-nope", "", 404 },
        { "delete a seeded comment of someone else", "DELETE", "/comments/cm-0001-02", "", 403 },
    };
    // The bodies are sent as written, and all rows carry a valid token, so none of them should
    // fail for lack of a sign-in. No row is meant to succeed, so the rows don't affect one
    // another.
    for (const Case& c : cases)
        EXPECT_EQ(http.send(c.method, c.target, c.body, Dress { .bearer = access }).status, c.status) << c.what;
    // The same kind of list request that works elsewhere, but without a token, so only the missing
    // sign-in can be the reason for the 401.
    EXPECT_EQ(http.get(kComic1 + "&pageSize=5", {}).status, 401);
}
