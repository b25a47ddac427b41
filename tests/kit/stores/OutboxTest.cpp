// The outbox: the writes the service has not confirmed, kept in the user defaults per account, in
// the order made; a store read afresh (the next start) finds them; what a screen has in hand is
// left to it; a row that is not a write is skipped.

#include "MorviKit/Stores/Outbox.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvi;

namespace {

QStringList operationsOf(const QList<Outbox::Write>& writes)
{
    QStringList operations;
    for (const Outbox::Write& write : writes)
        operations.append(write.operation + QLatin1Char(':') + write.subject);
    return operations;
}

TEST(Outbox, WritesAreKeptPerAccountInOrderAndFoundByTheNextStart)
{
    InMemoryUserDefaults disk;
    Outbox outbox(disk, QStringLiteral("reader.a"));
    QSignalSpy changed(&outbox, &Outbox::changed);
    const Outbox::Kept like = outbox.add({ QStringLiteral("likeComic"), QStringLiteral("c-1"), {}, {}, {} });
    const Outbox::Kept bookmark = outbox.add({ QStringLiteral("createBookmark"), QStringLiteral("c-2"), QStringLiteral("f-9"), {}, {} });
    outbox.add({ QStringLiteral("unlikeComic"), QStringLiteral("c-1"), {}, {}, {} });
    ASSERT_TRUE(like.isValid());
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("c-2"));

    // Another account's outbox sees none of it.
    Outbox other(disk, QStringLiteral("reader"));
    other.add({ QStringLiteral("likeComic"), QStringLiteral("c-3"), {}, {}, {} });
    EXPECT_EQ(operationsOf(other.writes()), QStringList { QStringLiteral("likeComic:c-3") });

    // The next start reads them back as they were made; none is in its hand.
    Outbox restarted(disk, QStringLiteral("reader.a"));
    const QList<Outbox::Write> kept = restarted.writes();
    EXPECT_EQ(operationsOf(kept),
        QStringList({ QStringLiteral("likeComic:c-1"), QStringLiteral("createBookmark:c-2"), QStringLiteral("unlikeComic:c-1") }));
    EXPECT_EQ(kept.at(1).folderId, QStringLiteral("f-9"));
    EXPECT_EQ(restarted.unattended(), kept);
    EXPECT_EQ(restarted.writesFor(QStringLiteral("c-1")).size(), 2);
    // In the writing run, its own writes are in hand.
    EXPECT_TRUE(outbox.unattended().isEmpty());

    // Removed by its own account even after someone else signed in.
    outbox.setAccount(QStringLiteral("reader"));
    outbox.remove(bookmark);
    outbox.remove(like);
    outbox.remove(like); // twice changes nothing
    EXPECT_EQ(operationsOf(Outbox(disk, QStringLiteral("reader.a")).writes()), QStringList { QStringLiteral("unlikeComic:c-1") });
    EXPECT_EQ(outbox.writes().size(), 1) << "the other account's write stays";

    // Nobody signed in keeps nothing.
    Outbox nobody(disk);
    EXPECT_FALSE(nobody.add({ QStringLiteral("likeComic"), QStringLiteral("c-1"), {}, {}, {} }).isValid());

    // A reply comes back with the comment it answers and the look-alikes listed before it.
    Outbox comments(disk, QStringLiteral("reader.b"));
    comments.add({ QStringLiteral("createComment"), QStringLiteral("c-4"), {}, QStringLiteral("words"), {},
        QStringLiteral("m-1"), { QStringLiteral("m-7"), QStringLiteral("m-8") } });
    const Outbox::Write reply = Outbox(disk, QStringLiteral("reader.b")).writes().value(0);
    EXPECT_EQ(reply.text, QStringLiteral("words"));
    EXPECT_EQ(reply.replyTo, QStringLiteral("m-1"));
    EXPECT_EQ(reply.known, QStringList({ QStringLiteral("m-7"), QStringLiteral("m-8") }));
    EXPECT_TRUE(QDateTime::fromString(reply.madeAt, Qt::ISODateWithMs).isValid()) << qPrintable(reply.madeAt);
}

// A picture goes with its write into a file of the account's own, not into the user defaults;
// no other account reads it, and it leaves with its write, removed or dropped.
TEST(Outbox, APicturesBytesAreKeptInTheAccountsFolderAndGoWithTheirWrite)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    InMemoryUserDefaults disk;
    Outbox outbox(disk, QStringLiteral("reader.a"), data.path());
    const auto filesKept = [&] {
        QStringList files;
        QDirIterator it(data.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    };
    Outbox::Write avatar { QStringLiteral("uploadAvatar"), QStringLiteral("profile"), {}, QStringLiteral("avatar.png"), {} };
    avatar.mediaType = QStringLiteral("image/png");
    const QByteArray picture("the picture's bytes");

    for (const bool dropped : { false, true }) {
        SCOPED_TRACE(dropped ? "dropped" : "removed");
        const Outbox::Kept kept = outbox.add(avatar, picture);
        ASSERT_TRUE(kept.isValid());
        Outbox restarted(disk, QStringLiteral("reader.a"), data.path());
        const Outbox::Write found = restarted.writes().value(0);
        EXPECT_EQ(found.mediaType, QStringLiteral("image/png"));
        EXPECT_EQ(restarted.bytesOf(found), std::optional<QByteArray>(picture));
        EXPECT_FALSE(Outbox(disk, QStringLiteral("reader"), data.path()).bytesOf(found)) << "another account's";
        for (auto it = disk.values().cbegin(); it != disk.values().cend(); ++it)
            EXPECT_FALSE(it.value().toByteArray().contains(picture)) << "in the user defaults";
        EXPECT_EQ(filesKept().size(), 1);
        if (dropped)
            outbox.dropAll();
        else
            outbox.remove(kept);
        EXPECT_FALSE(restarted.bytesOf(found));
        EXPECT_TRUE(filesKept().isEmpty());
    }
}

TEST(Outbox, DroppingEndsTheAccountsWritesOnlyAndADamagedListIsEmpty)
{
    InMemoryUserDefaults disk;
    Outbox a(disk, QStringLiteral("a"));
    Outbox b(disk, QStringLiteral("b"));
    a.add({ QStringLiteral("likeComic"), QStringLiteral("c-1"), {}, {}, {} });
    b.add({ QStringLiteral("deleteBookmark"), QStringLiteral("c-1"), {}, {}, {} });
    QSignalSpy changed(&a, &Outbox::changed);
    a.dropAll();
    EXPECT_TRUE(a.writes().isEmpty());
    EXPECT_EQ(b.writes().size(), 1);
    EXPECT_EQ(changed.count(), 1);

    const struct {
        const char* name;
        QByteArray stored;
        int writes;
    } cases[] = {
        { "not JSON", "{{{", 0 },
        { "not a list", R"({"operation":"likeComic"})", 0 },
        { "a row without its subject", R"([{"operation":"likeComic","id":"1"},{"operation":"likeComic","subject":"c","id":"2"}])", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        disk.setValue(Outbox::keyOf(QStringLiteral("a")), c.stored);
        EXPECT_EQ(a.writes().size(), c.writes);
    }
}

} // namespace
