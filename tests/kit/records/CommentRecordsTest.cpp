/*
 * Checks decoding of comments, their nested replies, comment pages and the results of comment
 * actions. comment() builds one complete JSON comment, and the tests edit it, give it replies or
 * place it in a page before decoding. Failures are recognised by the key path in the error text,
 * which grows by one step for each level of nesting. Replies are themselves comments, so the same
 * rules are expected to hold at every depth tested.
 */
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Comments.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::testing;

namespace {

// Builds a comment with every required key and no latestReplies. Without a parentId argument the
// key is left out altogether, not set to null, which makes it a top-level comment.
QJsonObject comment(const char* id, const char* parentId = nullptr)
{
    QJsonObject o = object(R"({"targetType":"comic","targetId":"c1",
      "user":{"id":"u1","displayName":"Ann","username":"ann","bio":"","avatarUrl":"","createdAt":"2024"},
      "content":"Hello MC42","createdAt":"2024-01-01","updatedAt":"2024-01-02",
      "totalLikes":3,"totalReplies":1,"isLiked":false,"isTolimo":true,"totalTolimo":2})");
    o.insert(QLatin1String("id"), QLatin1String(id));
    if (parentId)
        o.insert(QLatin1String("parentId"), QLatin1String(parentId));
    return o;
}

// Edits the author inside a comment. The object read from the comment is a copy, so it is inserted
// again after the edit.
Edit inUser(Edit edit)
{
    return [edit](QJsonObject& o) {
        QJsonObject user = o.value(QLatin1String("user")).toObject();
        edit(user);
        o.insert(QLatin1String("user"), user);
    };
}

class CommentDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(CommentDecoding, FollowsTheStrictRules)
{
    checkEdit<Comment>(comment("k1"), GetParam());
}

// A null parentId decodes like a missing one, but the author has no such leniency: a null
// avatarUrl fails although an empty one is accepted. A null within latestReplies is an error at
// its index, while null for the whole list is allowed and is tested separately below.
INSTANTIATE_TEST_SUITE_P(Comment, CommentDecoding,
    ::testing::Values(
        EditCase { "TopLevel", [](QJsonObject&) { } },
        EditCase { "NullParent", set("parentId", QJsonValue::Null) },
        EditCase { "AuthorWithoutBioFails", inUser(drop("bio")), "user.bio" },
        EditCase { "AuthorNullAvatarFails", inUser(set("avatarUrl", QJsonValue::Null)), "user.avatarUrl" },
        EditCase { "TextLikesFails", set("totalLikes", QStringLiteral("3")), "totalLikes" },
        EditCase { "WithoutIsTolimoFails", drop("isTolimo"), "isTolimo" },
        EditCase { "RepliesAsObjectFails", set("latestReplies", QJsonObject {}), "latestReplies" },
        EditCase { "NullReplyFails", set("latestReplies", QJsonArray { QJsonValue::Null }), "latestReplies[0]" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Comment, RepliesAbsentNullAndEmptyDiffer)
{
    struct Case {
        const char* name;
        QJsonValue replies; // Undefined: key left out
        // The expected number of replies, or nullopt when the list itself must be absent. Missing
        // and null both give nullopt, whereas an empty array gives a present list of size 0.
        std::optional<qsizetype> expected;
    };
    const Case cases[] = {
        { "Missing", QJsonValue::Undefined, std::nullopt },
        { "Null", QJsonValue::Null, std::nullopt },
        { "Empty", QJsonArray {}, 0 },
        { "One", QJsonArray { comment("r1", "k1") }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject o = comment("k1");
        if (!c.replies.isUndefined())
            o.insert(QLatin1String("latestReplies"), c.replies);
        const Comment decoded = decodeOk<Comment>(bytes(o));
        // Both sides must agree on presence before the size is read, since the dereference below
        // relies on it.
        ASSERT_EQ(decoded.latestReplies.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(decoded.latestReplies->size(), *c.expected);
        }
        EXPECT_FALSE(decoded.parentId.has_value());
    }
}

TEST(CommentsList, RepliesNestAndOneBadReplyFailsThePage)
{
    // The tree is built from the inside out, because inserting into a QJsonArray or QJsonObject
    // stores a copy. A reply has to be complete before it is put into its parent.
    QJsonObject grandchild = comment("r2", "r1");
    QJsonObject child = comment("r1", "k1");
    child.insert(QLatin1String("latestReplies"), QJsonArray { grandchild });
    QJsonObject top = comment("k1");
    top.insert(QLatin1String("latestReplies"), QJsonArray { child });
    // The total is 12 while the page has two comments, so totalCount must be taken from the JSON
    // and not worked out from the list.
    QJsonObject page { { QStringLiteral("comments"), QJsonArray { top, comment("k2") } }, { QStringLiteral("totalCount"), 12 } };

    const CommentsListData list = decodeOk<CommentsListData>(bytes(page));
    ASSERT_EQ(list.comments.size(), 2);
    EXPECT_EQ(list.totalCount, 12);
    EXPECT_FALSE(list.nextPageToken.has_value());
    const Comment& reply = list.comments[0].latestReplies->at(0);
    EXPECT_EQ(reply.parentId, QStringLiteral("k1"));
    ASSERT_TRUE(reply.latestReplies.has_value());
    EXPECT_EQ(reply.latestReplies->at(0).id, QStringLiteral("r2"));
    // The innermost comment was built without the key, so its replies are absent, not an empty
    // list.
    EXPECT_FALSE(reply.latestReplies->at(0).latestReplies.has_value());
    EXPECT_EQ(list.comments[1].user.displayName, QStringLiteral("Ann"));

    // The author is replaced by one that has only an id. Each outer level still holds the earlier
    // copy, so child, top and page are all filled again below to carry the change outwards.
    grandchild.insert(QLatin1String("user"), QJsonObject { { QStringLiteral("id"), QStringLiteral("u2") } });
    child.insert(QLatin1String("latestReplies"), QJsonArray { grandchild });
    top.insert(QLatin1String("latestReplies"), QJsonArray { child });
    // The damaged thread is now second, behind an intact comment, which makes the expected index
    // comments[1] and shows that one good comment does not save the page.
    page.insert(QLatin1String("comments"), QJsonArray { comment("k0"), top });
    // The path runs through two levels of replies down to the first key the author lacks. The
    // quotes make sure that this is the whole path.
    EXPECT_TRUE(decodeError<CommentsListData>(bytes(page)).contains(QLatin1String("'comments[1].latestReplies[0].latestReplies[0].user.displayName'")))
        << decodeError<CommentsListData>(bytes(page)).toStdString();

    const QJsonObject textCount { { QStringLiteral("comments"), QJsonArray {} }, { QStringLiteral("totalCount"), QStringLiteral("12") } };
    EXPECT_TRUE(decodeError<CommentsListData>(bytes(textCount)).contains(QLatin1String("'totalCount'")));
    const QJsonObject nullToken { { QStringLiteral("comments"), QJsonArray {} }, { QStringLiteral("totalCount"), 0 },
        { QStringLiteral("nextPageToken"), QJsonValue::Null } };
    EXPECT_FALSE(decodeOk<CommentsListData>(bytes(nullToken)).nextPageToken.has_value());
}

TEST(CommentRecords, ActionResultsAreStrict)
{
    struct Case {
        const char* name;
        // Points to decodeError for the record type of the case, so that different records can
        // share one table and one loop.
        QString (*decode)(const QByteArray&);
        const char* json;
        const char* failingKey; // nullptr: decodes
    };
    // Only the shape of the JSON matters here: an action with success false still decodes, while
    // the text "true" does not. A stateVersion of 1 is accepted and 1.5 is refused, not rounded.
    const Case cases[] = {
        { "Created", &decodeError<CreatedCommentData>,
            R"({"id":"k","targetType":"comic","targetId":"c","userId":"u","content":"x","createdAt":"a","updatedAt":"b"})", nullptr },
        { "CreatedReply", &decodeError<CreatedCommentData>,
            R"({"id":"k","targetType":"comic","targetId":"c","userId":"u","parentId":"p","content":"x","createdAt":"a","updatedAt":"b"})", nullptr },
        { "CreatedWithoutUserId", &decodeError<CreatedCommentData>,
            R"({"id":"k","targetType":"comic","targetId":"c","content":"x","createdAt":"a","updatedAt":"b"})", "userId" },
        { "Action", &decodeError<CommentActionData>, R"({"success":false})", nullptr },
        { "ActionTextSuccess", &decodeError<CommentActionData>, R"({"success":"true"})", "success" },
        { "Like", &decodeError<CommentLikeData>, R"({"commentId":"k","isLiked":true,"changed":true,"stateVersion":1})", nullptr },
        { "LikeFractionVersion", &decodeError<CommentLikeData>, R"({"commentId":"k","isLiked":true,"changed":true,"stateVersion":1.5})", "stateVersion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text means the record decoded, which is what a case without a failing key
        // expects.
        const QString error = c.decode(QByteArray(c.json));
        if (c.failingKey)
            EXPECT_TRUE(error.contains(QStringLiteral("'%1'").arg(QLatin1String(c.failingKey)))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Uses the same text as the CreatedReply case, this time to check that parentId and userId
    // each reach their own member.
    const CreatedCommentData reply = decodeOk<CreatedCommentData>(
        R"({"id":"k","targetType":"comic","targetId":"c","userId":"u","parentId":"p","content":"x","createdAt":"a","updatedAt":"b"})");
    EXPECT_EQ(reply.parentId, QStringLiteral("p"));
    EXPECT_EQ(reply.userId, QStringLiteral("u"));
}

} // namespace
