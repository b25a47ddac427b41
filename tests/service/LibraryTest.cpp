// Bookmarks and bookmark folders, with the default folder and the totalCount that sometimes
// comes as a JSON text.

#include "ServiceHttp.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

// Runs bookmark and folder requests over HTTP against a service started for each test with 12
// comics and one signed-in reader. GoogleTest builds a new fixture object per test, so bookmarks,
// folders and clock changes from one test do not reach the next. The helpers send requests with
// the reader's token in `access`, which stays empty until SetUp has signed in.
class ServiceLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a service that did not
        // start is reported once with its own error text, not as a row of failed requests.
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        access = signedInReader(service, QStringLiteral("reader"));
        ASSERT_FALSE(access.isEmpty());
    }

    // Without a folder the key is left out of the body altogether. The whole reply is returned
    // because callers check refusals such as 409 as well as the 201.
    HttpReply bookmark(const QString& comicId, const std::optional<QString>& folderId = std::nullopt)
    {
        QJsonObject body { { QStringLiteral("comicId"), comicId } };
        if (folderId)
            body.insert(QStringLiteral("folderId"), *folderId);
        return http.call("POST", "/bookmarks", access, body);
    }

    HttpReply createFolder(const QString& name) { return http.call("POST", "/bookmark-folders", access, { { QStringLiteral("name"), name } }); }

    // The service answers 400 without a pageSize. This reads a single page, so a test that makes
    // more than 50 folders would have to walk the list instead.
    QJsonArray folders() { return http.get("/bookmark-folders?pageSize=50", access).data().value(QStringLiteral("folders")).toArray(); }

    // Walks every page of one folder and returns the comic ids sorted, so callers can compare
    // contents without depending on the list's order, which changes with each move.
    QStringList comicsIn(const QString& folderId)
    {
        const ListWalk walk = walkList(http, "/bookmarks?pageSize=3&folderId=" + folderId.toLatin1(), QStringLiteral("bookmarks"), access);
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions only compile in functions
        // that return void.
        EXPECT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
        QStringList comics;
        for (const QJsonValue& b : walk.items)
            comics << b.toObject().value(QStringLiteral("comicId")).toString();
        comics.sort();
        return comics;
    }

    // The count comes from the comic's own page, not from the reader's list. A missing value reads
    // as 0, so it is best compared with a count taken earlier.
    qint64 totalBookmarks(const QString& comicId)
    {
        return http.get("/comics/" + comicId.toLatin1(), access, true).data().value(QStringLiteral("comic")).toObject().value(QStringLiteral("totalBookmarks")).toInteger();
    }

    // Must stay declared before `http`, which is built from it: members are constructed in this
    // order and destroyed in reverse.
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("12") } };
    ServiceHttp http { service };
    QString access;
};

} // namespace

// One long sequence in which each stage works on the folders and bookmarks the earlier ones left
// behind, so moving or dropping a step changes the numbers expected further down.
TEST_F(ServiceLibrary, FoldersAndBookmarksKeepTogether)
{
    // Every reader starts with the default folder.
    const QJsonArray initial = folders();
    ASSERT_EQ(initial.size(), 1);
    const QJsonObject defaultFolder = initial.first().toObject();
    EXPECT_TRUE(defaultFolder.value(QStringLiteral("isDefault")).toBool());
    const QString defaultId = defaultFolder.value(QStringLiteral("id")).toString();

    // The padding is there to show that names are stored trimmed: the reply must say "Manga".
    const HttpReply made = createFolder(QStringLiteral("  Manga  "));
    ASSERT_EQ(made.status, 201) << made.body.constData();
    const QJsonObject manga = made.data();
    EXPECT_EQ(manga.value(QStringLiteral("name")).toString(), QStringLiteral("Manga"));
    EXPECT_FALSE(manga.value(QStringLiteral("isDefault")).toBool());
    for (const char* key : { "id", "createdAt", "updatedAt" })
        EXPECT_TRUE(manga.value(QLatin1String(key)).isString()) << key;
    const QString mangaId = manga.value(QStringLiteral("id")).toString();
    // Names are compared without regard to case, so "MANGA" collides with "Manga".
    EXPECT_EQ(createFolder(QStringLiteral("MANGA")).status, 409);

    // A bookmark without a folder lands in the default one and carries its comic's summary.
    const qint64 countBefore = totalBookmarks(QStringLiteral("comic-0001"));
    // The count was read just before this request because a comic may start with bookmarks
    // already; later checks are relative to it.
    const HttpReply first = bookmark(QStringLiteral("comic-0001"));
    ASSERT_EQ(first.status, 201) << first.body.constData();
    EXPECT_EQ(first.data().value(QStringLiteral("folderId")).toString(), defaultId);
    EXPECT_EQ(first.data().value(QStringLiteral("comicId")).toString(), QStringLiteral("comic-0001"));
    EXPECT_TRUE(first.data().value(QStringLiteral("comic")).toObject().value(QStringLiteral("title")).isString());
    EXPECT_EQ(totalBookmarks(QStringLiteral("comic-0001")), countBefore + 1);
    // A comic can be bookmarked once per reader, whatever the folder; a second attempt is a
    // conflict, not a silent success.
    EXPECT_EQ(bookmark(QStringLiteral("comic-0001")).status, 409);
    EXPECT_TRUE(http.get("/comics/comic-0001", access, true).data().value(QStringLiteral("userState")).toObject().value(QStringLiteral("isBookmarked")).toBool());
    ASSERT_EQ(bookmark(QStringLiteral("comic-0002"), mangaId).status, 201);
    ASSERT_EQ(bookmark(QStringLiteral("comic-0003"), mangaId).status, 201);

    // Moving, listing per folder and all.
    ASSERT_EQ(http.call("PATCH", "/bookmarks/comic-0001/move", access, { { QStringLiteral("toFolderId"), mangaId } }).status, 200);
    EXPECT_EQ(comicsIn(mangaId), (QStringList { QStringLiteral("comic-0001"), QStringLiteral("comic-0002"), QStringLiteral("comic-0003") }));
    EXPECT_TRUE(comicsIn(defaultId).isEmpty());
    // The list is ordered by the latest move, so the clock goes on one second to give the next
    // move a clearly later time than the one before.
    ASSERT_TRUE(service.advanceClock(1000));
    ASSERT_EQ(http.call("PATCH", "/bookmarks/comic-0003/move", access, { { QStringLiteral("toFolderId"), defaultId } }).status, 200);
    // Three bookmarks at two per page make two pages, so the walk has to follow a page token.
    const ListWalk all = walkList(http, "/bookmarks?pageSize=2", QStringLiteral("bookmarks"), access);
    ASSERT_TRUE(all.failure.isEmpty());
    EXPECT_EQ(all.items.size(), 3);
    EXPECT_EQ(all.items.first().toObject().value(QStringLiteral("comicId")).toString(), QStringLiteral("comic-0003")); // last moved first

    // Renaming: a free name, its own name in another case, then a taken one.
    ASSERT_EQ(createFolder(QStringLiteral("Later")).status, 201);
    EXPECT_EQ(http.call("PATCH", "/bookmark-folders/" + mangaId.toLatin1(), access, { { QStringLiteral("name"), QStringLiteral("Read soon") } }).status, 200);
    // A folder must not conflict with itself: only the letter case changes here, and that is
    // allowed.
    EXPECT_EQ(http.call("PATCH", "/bookmark-folders/" + mangaId.toLatin1(), access, { { QStringLiteral("name"), QStringLiteral("READ SOON") } }).status, 200);
    // "later" is taken by "Later", made above. The refused rename must leave the name alone, which
    // the "READ SOON" check below confirms.
    EXPECT_EQ(http.call("PATCH", "/bookmark-folders/" + mangaId.toLatin1(), access, { { QStringLiteral("name"), QStringLiteral("later") } }).status, 409);
    const QJsonArray named = folders();
    ASSERT_EQ(named.size(), 3);
    EXPECT_TRUE(named.first().toObject().value(QStringLiteral("isDefault")).toBool()); // the default folder first
    EXPECT_EQ(named.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("READ SOON"));

    // Deleting a folder moves its bookmarks to the default folder; the default one stays.
    const HttpReply dropped = http.call("DELETE", "/bookmark-folders/" + mangaId.toLatin1(), access);
    ASSERT_EQ(dropped.status, 200);
    EXPECT_TRUE(dropped.data().value(QStringLiteral("success")).toBool());
    // Only comic-0001 and comic-0002 are still in this folder, since comic-0003 was moved out
    // earlier. Together they bring the default folder to three.
    EXPECT_EQ(dropped.data().value(QStringLiteral("movedBookmarks")).toInteger(), 2);
    EXPECT_EQ(comicsIn(defaultId).size(), 3);
    EXPECT_EQ(http.call("DELETE", "/bookmark-folders/" + defaultId.toLatin1(), access).status, 400);

    ASSERT_EQ(http.call("DELETE", "/bookmarks/comic-0001", access).status, 200);
    // Back to the starting value: the refused duplicate, the move and the folder's deletion added
    // nothing beyond the one bookmark.
    EXPECT_EQ(totalBookmarks(QStringLiteral("comic-0001")), countBefore);
    EXPECT_EQ(http.call("DELETE", "/bookmarks/comic-0001", access).status, 404);
}

TEST_F(ServiceLibrary, UnknownIdsAndBadInput)
{
    const QString defaultId = folders().first().toObject().value(QStringLiteral("id")).toString();
    const QString other = signedInReader(service, QStringLiteral("other"));
    // This folder really exists but belongs to someone else. The cases below expect 404 for it,
    // the same answer as for an id that was never made.
    const QByteArray othersFolder = http.call("POST", "/bookmark-folders", other, { { QStringLiteral("name"), QStringLiteral("Mine") } })
                                        .data().value(QStringLiteral("id")).toString().toLatin1();
    ASSERT_FALSE(othersFolder.isEmpty());
    // With comic-0004 bookmarked, the move cases that name it can only fail because of the folder;
    // comic-0006 is left without a bookmark for the opposite case.
    ASSERT_EQ(bookmark(QStringLiteral("comic-0004")).status, 201);

    // The body is raw bytes rather than a QJsonObject, so a row can send exactly the text it
    // wants, an empty body included.
    struct Case {
        const char* what;
        QByteArray method;
        QByteArray target;
        QByteArray body;
        int status;
    };
    // Ids that are well formed but not found give 404, while missing or unusable values give 400.
    // In the line break row the raw string holds a backslash and an n, which the JSON parser turns
    // into a real line break.
    const Case cases[] = {
        { "bookmark an unknown comic", "POST", "/bookmarks", R"({"comicId":"no-such-comic"})", 404 },
        { "bookmark into another reader's folder", "POST", "/bookmarks", R"({"comicId":"comic-0005","folderId":")" + othersFolder + "\"}", 404 },
        { "bookmark without comicId", "POST", "/bookmarks", R"({"folderId":null})", 400 },
        { "move a comic that is not bookmarked", "PATCH", "/bookmarks/comic-0006/move", R"({"toFolderId":")" + defaultId.toLatin1() + "\"}", 404 },
        { "move into an unknown folder", "PATCH", "/bookmarks/comic-0004/move", R"({"toFolderId":"fld-nope"})", 404 },
        { "move without a folder", "PATCH", "/bookmarks/comic-0004/move", "{}", 400 },
        { "list an unknown folder", "GET", "/bookmarks?pageSize=5&folderId=" + othersFolder, "", 404 },
        { "rename another reader's folder", "PATCH", "/bookmark-folders/" + othersFolder, R"({"name":"Taken over"})", 404 },
        { "delete an unknown folder", "DELETE", "/bookmark-folders/fld-nope", "", 404 },
        { "empty folder name", "POST", "/bookmark-folders", R"({"name":"   "})", 400 },
        { "folder name with a line break", "POST", "/bookmark-folders", R"({"name":"a\nb"})", 400 },
        { "folder name too long", "POST", "/bookmark-folders", R"({"name":")" + QByteArray(51, 'x') + "\"}", 400 },
        { "folder name not a text", "POST", "/bookmark-folders", R"({"name":5})", 400 },
        { "folders without pageSize", "GET", "/bookmark-folders", "", 400 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(http.send(c.method, c.target, c.body, Dress { .bearer = access }).status, c.status) << c.what;
    EXPECT_EQ(http.get("/bookmarks?pageSize=5", {}).status, 401);
}

// The real service sometimes sends the count of these two lists as a JSON text; the stand-in
// does on every other page, or always or never when told so.
TEST_F(ServiceLibrary, TotalCountComesAsTextOnEveryOtherPage)
{
    // The number is padded to four digits to match the catalogue's ids: 1 becomes "comic-0001".
    for (int seq = 1; seq <= 5; ++seq)
        ASSERT_EQ(bookmark(QStringLiteral("comic-%1").arg(seq, 4, 10, QLatin1Char('0'))).status, 201);
    // Four folders and the default one make five, the same total as the bookmarks, so both lists
    // can share the expectations below.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(createFolder(QStringLiteral("Folder %1").arg(i)).status, 201);

    // The name serves both as the key of the array in the reply and as the trace shown on failure.
    for (const char* list : { "bookmarks", "folders" }) {
        SCOPED_TRACE(list);
        const QByteArray target = QByteArray(list) == "bookmarks" ? "/bookmarks?pageSize=2" : "/bookmark-folders?pageSize=2";
        const ListWalk walk = walkList(http, target, QLatin1String(list), access);
        ASSERT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
        // Five items at two per page come as 2, 2 and 1.
        ASSERT_EQ(walk.pages.size(), 3);
        EXPECT_EQ(walk.pages[0].value(QStringLiteral("totalCount")), QJsonValue(5));
        // QJsonValue compares type as well as value, so the text "5" and the number 5 are
        // different here.
        EXPECT_EQ(walk.pages[1].value(QStringLiteral("totalCount")), QJsonValue(QStringLiteral("5")));
        EXPECT_EQ(walk.pages[2].value(QStringLiteral("totalCount")), QJsonValue(5));

        ASSERT_TRUE(service.setBookmarkTotalCountAsText(QStringLiteral("always")));
        EXPECT_EQ(http.get(target, access).data().value(QStringLiteral("totalCount")), QJsonValue(QStringLiteral("5")));
        ASSERT_TRUE(service.setBookmarkTotalCountAsText(QStringLiteral("never")));
        // Page index 1 is the one that came as text before, so a number here shows the setting
        // took effect.
        EXPECT_EQ(walkList(http, target, QLatin1String(list), access).pages[1].value(QStringLiteral("totalCount")), QJsonValue(5));
        // Put back for the next round of the loop, which again expects number, text, number.
        ASSERT_TRUE(service.setBookmarkTotalCountAsText(QStringLiteral("alternate")));
    }
    EXPECT_FALSE(service.setBookmarkTotalCountAsText(QStringLiteral("sometimes")));
    // Every other list keeps a number.
    EXPECT_TRUE(http.get("/comics?pageSize=2&pageToken=" + QUrl::toPercentEncoding(http.get("/comics?pageSize=2", access).data().value(QStringLiteral("nextPageToken")).toString()), access)
                    .data().value(QStringLiteral("totalCount")).isDouble());
}
