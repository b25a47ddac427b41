// What is sent of the comic page's writes an earlier run kept: the service's state read first,
// then the one request still needed for the reader's last choice, once; kept when the service's
// answer does not come, dropped when it refuses.

#include "ComicDetailTestData.h"

#include "Morvi_Comic/ComicDetail/ComicOutbox.h"

#include "MorviKit/Networking/APIError.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace morvi;
using namespace morvi::test;

namespace {

// Kept writes, comic details and lanes below all use this id, so a folder listing shows the comic
// only when it contains "c-1".
const QString kComic = QStringLiteral("c-1");

// The flags go by position: stateOf(false, false, true) is a comic that is bookmarked with no
// reaction. Other fields keep their defaults.
UserState stateOf(bool liked, bool tolimo, bool bookmarked)
{
    UserState state;
    state.isLiked = liked;
    state.isTolimo = tolimo;
    state.isBookmarked = bookmarked;
    return state;
}

// Only comicId is filled in. An empty list gives an empty page, which stands for a folder without
// the comic.
BookmarksListData listing(const QStringList& comicIds)
{
    BookmarksListData page;
    for (const QString& id : comicIds) {
        Bookmark bookmark;
        bookmark.comicId = id;
        page.bookmarks.append(bookmark);
    }
    return page;
}

// Each row writes its kept changes through one outbox, reopens the same store as a second one, and
// lets sendKept work from that against fakes that answer at once unless the row makes one fail.
TEST(ComicOutbox, TheServiceIsReadFirstAndOnlyWhatItLacksIsSentOnce)
{
    const struct {
        const char* name;
        QStringList kept; // operation or operation:folder, oldest first
        // What the first read of the comic answers with.
        UserState held;
        // The bookmarked flag does not tell which folder holds the comic, so a move is judged by
        // this list: with only "c-9" the move to f-2 is sent, with "c-1" as well nothing is.
        QStringList inFolder; // the comics the last write's folder lists
        std::function<void(FakeComicService&, FakeBookmarkService&)> failing;
        // Grouped by kind of request in the order of the counting loops below, not by the time of
        // sending.
        QStringList sent;
        qsizetype left;
    } cases[] = {
        { "a like the service holds", { "likeComic" }, stateOf(true, false, false), {}, {}, {}, 0 },
        { "a like then an unlike: the last choice", { "likeComic", "unlikeComic" }, stateOf(true, false, false), {}, {},
            { "unlike" }, 0 },
        { "a tolimo the service lacks", { "likeComic", "tolimoComic" }, stateOf(false, false, false), {}, {},
            { "tolimo" }, 0 },
        { "a bookmark the service lacks", { "createBookmark:f-1" }, stateOf(false, false, false), {}, {},
            { "create:f-1" }, 0 },
        { "a bookmark made then moved, in the first folder", { "createBookmark:f-1", "moveBookmark:f-2" },
            stateOf(false, false, true), { "c-9" }, {}, { "move:f-2" }, 0 },
        { "a move the folder shows", { "moveBookmark:f-2" }, stateOf(false, false, true), { "c-9", "c-1" }, {}, {}, 0 },
        { "a removal the service holds", { "createBookmark:f-1", "deleteBookmark" }, stateOf(false, false, false), {},
            {}, {}, 0 },
        { "its answer lost: kept", { "likeComic" }, stateOf(false, false, false), {},
            [](FakeComicService& comics, FakeBookmarkService&) {
                // A network error leaves open whether the like was stored, so the request counts
                // as sent once and the write stays kept.
                comics.likeComicCalls.failWith(APIError::networkError(QStringLiteral("reset")));
            },
            { "like" }, 1 },
        { "refused: dropped", { "deleteBookmark" }, stateOf(false, false, true), {},
            [](FakeComicService&, FakeBookmarkService& bookmarks) { bookmarks.deleteBookmarkCalls.failWith(APIError::notFound()); },
            { "delete" }, 0 },
        { "the service not reached: kept", { "likeComic" }, stateOf(false, false, false), {},
            [](FakeComicService& comics, FakeBookmarkService&) {
                // Here the read itself fails, so no like goes out and the write is still there
                // afterwards.
                comics.getComicCalls.failWith(APIError::networkError(QStringLiteral("down")));
            },
            {}, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryUserDefaults disk;
        auto outbox = std::make_shared<Outbox>(disk, QStringLiteral("reader"));
        for (const QString& kept : c.kept) {
            const QStringList parts = kept.split(QLatin1Char(':'));
            // "likeComic" has no colon and splits into one part; value(1) then gives an empty
            // folder where at(1) would be out of range.
            outbox->add({ parts.at(0), kComic, parts.value(1), {}, {} });
        }
        // The next start: nothing of it is in anyone's hand.
        auto restarted = std::make_shared<Outbox>(disk, QStringLiteral("reader"));
        auto comics = std::make_shared<FakeComicService>();
        auto bookmarks = std::make_shared<FakeBookmarkService>();
        comics->getComicCalls.answer(makeDetail(makeComic(kComic), c.held));
        bookmarks->listBookmarksCalls.answer(listing(c.inFolder));
        // Every write gets an answer, even those a row does not expect, so a wrong request ends
        // and shows up in the sent list instead of holding its lane until the wait runs out.
        comics->likeComicCalls.answer({});
        comics->unlikeComicCalls.answer({});
        comics->tolimoComicCalls.answer({});
        comics->untolimoComicCalls.answer({});
        bookmarks->createBookmarkCalls.answer({});
        bookmarks->moveBookmarkCalls.answer({});
        bookmarks->deleteBookmarkCalls.answer({});
        // Rows with {} hold an empty std::function, and calling that would throw.
        if (c.failing)
            c.failing(*comics, *bookmarks);
        auto lanes = std::make_shared<ComicRequestLanes>();

        comicoutbox::sendKept({ comics, bookmarks, lanes, restarted });
        // sendKept is not awaited, so the test watches the lanes. Reactions and bookmarks are both
        // checked, since a row may use either.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return lanes->pending(comicoutbox::laneOf(kComic, comicoutbox::likeComic)) == 0
                && lanes->pending(comicoutbox::laneOf(kComic, comicoutbox::createBookmark)) == 0;
        }, 5000));

        QStringList sent;
        for (qsizetype i = 0; i < comics->likeComicCalls.count(); ++i)
            sent.append(QStringLiteral("like"));
        for (qsizetype i = 0; i < comics->unlikeComicCalls.count(); ++i)
            sent.append(QStringLiteral("unlike"));
        for (qsizetype i = 0; i < comics->tolimoComicCalls.count(); ++i)
            sent.append(QStringLiteral("tolimo"));
        // The folder is optional for a new bookmark but plain for a move, hence value_or only
        // here.
        for (qsizetype i = 0; i < bookmarks->createBookmarkCalls.count(); ++i)
            sent.append(QStringLiteral("create:") + std::get<1>(bookmarks->createBookmarkCalls.arguments(i)).value_or(QString()));
        for (qsizetype i = 0; i < bookmarks->moveBookmarkCalls.count(); ++i)
            sent.append(QStringLiteral("move:") + std::get<1>(bookmarks->moveBookmarkCalls.arguments(i)));
        for (qsizetype i = 0; i < bookmarks->deleteBookmarkCalls.count(); ++i)
            sent.append(QStringLiteral("delete"));
        // Comparing whole lists also catches repeats: a like sent twice gives two entries and
        // fails.
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(restarted->writes().size(), c.left);
    }
}

// Another reader signed in before the kept writes' turn came: nothing of theirs goes with the new
// reader's token, and they stay for their own account's next sign-in.
TEST(ComicOutbox, KeptWritesGoOnlyWhileTheirAccountIsSignedIn)
{
    InMemoryUserDefaults disk;
    // This temporary outbox is gone after the statement, so the next one can know the like only
    // from the store.
    Outbox(disk, QStringLiteral("reader")).add({ comicoutbox::likeComic, kComic, {}, {}, {} });
    auto outbox = std::make_shared<Outbox>(disk, QStringLiteral("reader"));
    auto comics = std::make_shared<FakeComicService>(); // the read of the service waits
    auto bookmarks = std::make_shared<FakeBookmarkService>();
    comics->likeComicCalls.answer({});
    auto lanes = std::make_shared<ComicRequestLanes>();
    comicoutbox::sendKept({ comics, bookmarks, lanes, outbox });
    // The read must already be under way, or the account change below would not fall between
    // reading and sending.
    ASSERT_EQ(comics->getComicCalls.count(), 1);
    outbox->setAccount(QStringLiteral("someone else"));
    // The service lacks the like, so it would still be needed; the changed account is the only
    // thing holding it back.
    comics->getComicCalls.release(makeDetail(makeComic(kComic), stateOf(false, false, false)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lanes->pending(comicoutbox::laneOf(kComic, comicoutbox::likeComic)) == 0; }, 5000));
    EXPECT_EQ(comics->likeComicCalls.count(), 0);
    // A new outbox for the first reader looks in the store itself, as the one above has switched
    // accounts.
    EXPECT_EQ(Outbox(disk, QStringLiteral("reader")).writes().size(), 1);
}

} // namespace
