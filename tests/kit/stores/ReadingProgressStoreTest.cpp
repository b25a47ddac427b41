/*
 * Exercises the store that keeps a reading position and a set of read episodes per comic in the
 * user defaults. The tests write through one store and read back through the same store, a second
 * one over the same defaults, or the raw entry when the stored form matters. An account's entries
 * sit under keys such as "account.reader-1.reading_progress_c1", while entries without an owner
 * lack the account part. In-memory defaults serve most tests; a settings file in a temporary
 * folder is used where the escaping of keys matters. Each test, and each row of a table, starts
 * from defaults of its own, so no result leans on an earlier one.
 */
#include "MorviKit/Stores/ReadingProgressStore.h"

#include "MorviKit/Core/UtcTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace morvi;
using Progress = ReadingProgressStore::Progress;

namespace {

// Equal arguments give equal positions, so a test states what it expects by repeating the call it
// saved with.
Progress progress(const QString& comicId, double timestamp = 0, qint64 pageIndex = 3)
{
    // Members after the timestamp keep their defaults. The check of the stored key names depends
    // on this: it expects the seven names of the values given here and nothing more.
    return { comicId, QStringLiteral("ep-7"), 7, QStringLiteral("Chapter 7: Rain"), pageIndex, 24, timestamp };
}

// Reads the entry without going through the store, so a fault shared by its writing and reading
// cannot cancel itself out. A missing or unparsable entry comes back as an empty object, so
// callers must check for content and not just for the type.
QJsonValue storedJson(const UserDefaults& defaults, const QString& key)
{
    const QJsonDocument document = QJsonDocument::fromJson(defaults.data(key).value_or(QByteArray()));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

TEST(ReadingProgressStore, SavedPositionLoadsBackEqualWithItsTimestampNumber)
{
    using namespace std::chrono;
    // Timestamps count seconds from this day in UTC, not from 1970. The two starting points are
    // 11323 days apart, and 11323 * 86400 = 978307200, which is why the Unix epoch is expected as
    // -978307200.
    const sys_days reference = year(2001) / January / 1;
    const struct {
        const char* name;
        double timestamp;
        // Worked out by hand and not with timestampFrom, so the conversion is checked too. The
        // microsecond row is 8766 * 86400 + 123.456789 = 757382523.456789; doubles of that size
        // are about 0.0000001 apart, fine enough to keep a microsecond.
        double storedNumber;
    } cases[] = {
        { "the reference date is 0", ReadingProgressStore::timestampFrom(system_clock::time_point(reference)), 0 },
        { "a time before it is negative",
            ReadingProgressStore::timestampFrom(system_clock::time_point(reference - seconds(90))), -90 },
        { "microseconds survive", ReadingProgressStore::timestampFrom(
              system_clock::time_point(reference + days(8766) + microseconds(123'456'789))),
            8766 * 86400.0 + 123.456789 },
        { "the Unix epoch", ReadingProgressStore::timestampFrom(utcFromMSecsSinceEpoch(0)),
            -978307200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryUserDefaults defaults;
        ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
        const Progress saved = progress(QStringLiteral("c1"), c.timestamp);
        store.save(saved);

        EXPECT_EQ(store.get(QStringLiteral("c1")), saved);
        const QJsonObject json = storedJson(defaults, QStringLiteral("account.reader-1.reading_progress_c1")).toObject();
        // The comparison is exact, with no tolerance, so neither the conversion nor the JSON text
        // may round the number.
        EXPECT_EQ(json.value(QLatin1String("timestamp")).toDouble(), c.storedNumber);
        // QJsonObject returns its keys sorted, hence the alphabetical list. A renamed, missing or
        // additional key fails here even if the store could still read its own output.
        EXPECT_EQ(json.keys(),
            QStringList({ "comicId", "episodeId", "episodeOrder", "episodeTitle", "pageIndex", "timestamp", "totalPages" }));
    }
}

TEST(ReadingProgressStore, TimestampConvertsBackToTheInstant)
{
    // A leap day just before midnight, with a fraction of a second. A quarter of a second is exact
    // in binary, so the instant must come back equal to the millisecond.
    const QDateTime time = QDateTime::fromString(QStringLiteral("2024-02-29T23:59:58.250Z"), Qt::ISODateWithMs);
    EXPECT_EQ(ReadingProgressStore::dateTimeFrom(ReadingProgressStore::timestampFrom(time)), time);
}

TEST(ReadingProgressStore, UnknownComicHasNoPositionAndNoReadEpisodes)
{
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    // Having no position is distinct from being on page 0, so the answer is an empty optional and
    // not a default position.
    EXPECT_EQ(store.get(QStringLiteral("never")), std::nullopt);
    EXPECT_TRUE(store.readEpisodeIDs(QStringLiteral("never")).isEmpty());
    EXPECT_FALSE(store.isEpisodeRead(QStringLiteral("never"), QStringLiteral("ep-1")));
}

TEST(ReadingProgressStore, NewestSaveWinsPerComicAndRemoveKeepsTheReadSet)
{
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    store.save(progress(QStringLiteral("c1"), 500, 1));
    store.save(progress(QStringLiteral("c1"), 100, 9)); // older timestamp, still the newest save
    store.save(progress(QStringLiteral("c2"), 200, 4));
    store.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-7"));

    EXPECT_EQ(store.get(QStringLiteral("c1")), progress(QStringLiteral("c1"), 100, 9));
    EXPECT_EQ(store.get(QStringLiteral("c2")), progress(QStringLiteral("c2"), 200, 4));

    // Positions and read marks have separate keys, so forgetting where the reader was must not
    // forget which episodes were finished.
    store.remove(QStringLiteral("c1"));
    EXPECT_EQ(store.get(QStringLiteral("c1")), std::nullopt);
    EXPECT_EQ(store.get(QStringLiteral("c2")), progress(QStringLiteral("c2"), 200, 4));
    EXPECT_TRUE(store.isEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-7")));
}

TEST(ReadingProgressStore, MarkingAnEpisodeTwiceKeepsOneEntry)
{
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    store.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-1"));
    store.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-1"));
    // Looks at the stored array because readEpisodeIDs returns a set, which would hide an "ep-1"
    // stored twice.
    EXPECT_EQ(storedJson(defaults, QStringLiteral("account.reader-1.read_episodes_c1")), QJsonArray({ "ep-1" }));

    store.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-2"));
    EXPECT_EQ(store.readEpisodeIDs(QStringLiteral("c1")), QSet<QString>({ "ep-1", "ep-2" }));
    EXPECT_FALSE(store.isEpisodeRead(QStringLiteral("c2"), QStringLiteral("ep-1")));
}

TEST(ReadingProgressStore, UnreadableValuesReadAsNothingAndStayUntilReplaced)
{
    const struct {
        const char* name;
        // A QVariant and not bytes, so that a row can also hold an entry of the wrong type, such
        // as the number 42.
        QVariant value;
    } cases[] = {
        { "not JSON", QByteArray("{\"comicId\":") },
        { "no timestamp", QByteArray(R"({"comicId":"c1","episodeId":"e","episodeOrder":1,"episodeTitle":"t","pageIndex":0,"totalPages":1})") },
        { "timestamp as text", QByteArray(R"({"comicId":"c1","episodeId":"e","episodeOrder":1,"episodeTitle":"t","pageIndex":0,"totalPages":1,"timestamp":"0"})") },
        { "fractional page", QByteArray(R"({"comicId":"c1","episodeId":"e","episodeOrder":1,"episodeTitle":"t","pageIndex":0.5,"totalPages":1,"timestamp":0})") },
        { "null title", QByteArray(R"({"comicId":"c1","episodeId":"e","episodeOrder":1,"episodeTitle":null,"pageIndex":0,"totalPages":1,"timestamp":0})") },
        { "an array", QByteArray("[]") },
        { "not a data value", QVariant(42) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryUserDefaults defaults;
        ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
        // Placed behind the store's back after the store was built; the store has to look at the
        // defaults on each call to notice it.
        defaults.setValue(QStringLiteral("account.reader-1.reading_progress_c1"), c.value);
        EXPECT_EQ(store.get(QStringLiteral("c1")), std::nullopt);
        EXPECT_EQ(defaults.value(QStringLiteral("account.reader-1.reading_progress_c1")), c.value) << "a read must not drop it";
    }

    // One bad element voids the whole list: ["ep-1", 2] reads as no episodes, not as "ep-1" alone.
    const struct {
        const char* name;
        QByteArray value;
    } readSets[] = {
        { "not JSON", "[\"ep-1\"" },
        { "a number among the ids", R"(["ep-1", 2])" },
        { "a null among the ids", R"(["ep-1", null])" },
        { "an object", R"({"ep-1": true})" },
    };
    for (const auto& c : readSets) {
        SCOPED_TRACE(c.name);
        InMemoryUserDefaults defaults;
        ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
        defaults.setValue(QStringLiteral("account.reader-1.read_episodes_c1"), c.value);
        EXPECT_TRUE(store.readEpisodeIDs(QStringLiteral("c1")).isEmpty());
        // Marking starts from what can be read, here nothing, and replaces the damaged entry. The
        // result is therefore "ep-9" alone, and the "ep-1" in the damaged text does not return.
        store.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-9"));
        EXPECT_EQ(store.readEpisodeIDs(QStringLiteral("c1")), QSet<QString>({ "ep-9" }));
    }
}

TEST(ReadingProgressStore, PositionWithoutAJsonFormIsNotWritten)
{
    // JSON has no number for NaN or infinity. Such a save must leave the earlier position as it
    // was, neither overwriting nor removing it, so the one with timestamp 10 is expected back.
    for (const double timestamp : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(timestamp);
        InMemoryUserDefaults defaults;
        ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
        store.save(progress(QStringLiteral("c1"), 10));
        store.save(progress(QStringLiteral("c1"), timestamp));
        EXPECT_EQ(store.get(QStringLiteral("c1")), progress(QStringLiteral("c1"), 10));
    }
}

// Comic ids come from the service: a "/" or "\" in one must not reach another comic's entries
// once the values are in a real settings file, nor be lost on the way back in.
TEST(ReadingProgressStore, IdsWithSeparatorsStayApartInASettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    // "a" would be the parent group of "a/b" if the slash reached QSettings as it is. "a%2Fb" is
    // the percent-encoded form of "a/b", so an escape that left "%" alone would merge the two.
    const QString ids[] = { QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a%2Fb") };
    {
        // This scope ends the first defaults before the same file is opened again below, as a
        // restart of the app would.
        SettingsUserDefaults defaults(file);
        ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
        for (const QString& id : ids) {
            store.save(progress(id, 1234.5678));
            // The episode id contains the comic id, so two comics sharing an entry would show up
            // as a wrong set.
            store.markEpisodeRead(id, QStringLiteral("ep-") + id);
        }
        // QSettings removes a group together with its children, so an unescaped removal of "a"
        // could take "a/b" along.
        store.remove(QStringLiteral("a"));
    }
    SettingsUserDefaults reopened(file);
    ReadingProgressStore store(reopened, QStringLiteral("reader-1"));
    EXPECT_EQ(store.get(QStringLiteral("a")), std::nullopt);
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        if (id != QLatin1String("a")) {
            EXPECT_EQ(store.get(id), progress(id, 1234.5678));
        }
        // Checked for "a" as well: its position was removed, its marks were not.
        EXPECT_EQ(store.readEpisodeIDs(id), QSet<QString>({ QStringLiteral("ep-") + id }));
    }
}

// What one account read is that account's alone: another never sees it, and nobody signed in
// reads or keeps anything. Ids are chosen so that a careless key would let two accounts meet.
TEST(ReadingProgressStore, EachAccountSeesOnlyItsOwnPositionsAndMarks)
{
    // If account and comic were simply joined with a dot, account "a.b" with comic "c" and account
    // "a" with comic "b.c" would both become "a.b.c".
    const struct {
        const char* name;
        QString writer;
        QString comic;
        QString reader;
        QString readersComic;
    } cases[] = {
        { "another account, same comic", "user-a", "c1", "user-b", "c1" },
        { "a dot in the account id", "a.b", "c", "a", "b.c" },
        { "an account id that is a prefix", "a", "reading_progress_c", "a.reading_progress", "c" },
        { "nobody signed in", "user-a", "c1", "", "c1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryUserDefaults defaults;
        ReadingProgressStore writer(defaults, c.writer);
        writer.save(progress(c.comic, 10));
        writer.markEpisodeRead(c.comic, QStringLiteral("ep-7"));

        const ReadingProgressStore reader(defaults, c.reader);
        EXPECT_EQ(reader.get(c.readersComic), std::nullopt);
        EXPECT_TRUE(reader.readEpisodeIDs(c.readersComic).isEmpty());
        // Shows that the writer's entry exists, so the reader's empty answers come from the
        // separation and not from a save that failed.
        EXPECT_EQ(writer.get(c.comic), progress(c.comic, 10));
    }

    InMemoryUserDefaults defaults;
    ReadingProgressStore nobody(defaults, QString());
    nobody.save(progress(QStringLiteral("c1")));
    nobody.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-1"));
    EXPECT_TRUE(defaults.values().isEmpty()) << "nothing is kept for nobody";

    // The app's store follows the signed-in account; a copy taken before keeps its own.
    ReadingProgressStore following(defaults, QStringLiteral("user-a"));
    // The copy has its own account but works on the same defaults. Its mark below is written for
    // "user-a" although the original has moved on to "user-b".
    ReadingProgressStore pinned = following;
    following.setAccount(QStringLiteral("user-b"));
    pinned.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("ep-1"));
    EXPECT_TRUE(following.readEpisodeIDs(QStringLiteral("c1")).isEmpty());
    EXPECT_EQ(pinned.readEpisodeIDs(QStringLiteral("c1")), QSet<QString>({ QStringLiteral("ep-1") }));
}

// Positions kept before they belonged to an account, in a real settings file (where keys come
// back escaped): adopted by one account without overwriting its own entries, or dropped.
TEST(ReadingProgressStore, PositionsWithoutAnOwnerAreAdoptedByOneAccountOrDropped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto writeUnowned = [](UserDefaults& defaults) {
        for (const QString& id : { QStringLiteral("c1"), QStringLiteral("a/b") }) {
            // The keys have no account part, which is what makes these entries unowned. The
            // dereference needs a position that encode accepts; a timestamp of 5 has a JSON form.
            defaults.setValue(QStringLiteral("reading_progress_") + id, *ReadingProgressStore::encode(progress(id, 5)));
            defaults.setValue(QStringLiteral("read_episodes_") + id, QByteArray("[\"ep-old\"]"));
        }
        // An unrelated setting that also lacks an account; adopting and dropping must both leave
        // it alone.
        defaults.setValue(QStringLiteral("morvi_reader_mode"), QStringLiteral("horizontal"));
    };

    {
        SettingsUserDefaults defaults(dir.filePath(QStringLiteral("adopt.ini")));
        writeUnowned(defaults);
        ReadingProgressStore own(defaults, QStringLiteral("user-a"));
        own.save(progress(QStringLiteral("c1"), 99, 11)); // newer, the account's own
        ASSERT_TRUE(ReadingProgressStore::hasUnowned(defaults));

        ReadingProgressStore::adoptUnowned(defaults, QStringLiteral("user-a"));
        // The unowned "c1" is gone too, although the account kept its own entry instead. Nothing
        // remains for a second account to adopt.
        EXPECT_FALSE(ReadingProgressStore::hasUnowned(defaults));
        EXPECT_EQ(own.get(QStringLiteral("c1")), progress(QStringLiteral("c1"), 99, 11)) << "its own entry stays";
        EXPECT_EQ(own.get(QStringLiteral("a/b")), progress(QStringLiteral("a/b"), 5));
        EXPECT_EQ(own.readEpisodeIDs(QStringLiteral("a/b")), QSet<QString>({ QStringLiteral("ep-old") }));
        EXPECT_EQ(ReadingProgressStore(defaults, QStringLiteral("user-b")).get(QStringLiteral("a/b")), std::nullopt);
        EXPECT_EQ(defaults.string(QStringLiteral("morvi_reader_mode")), QStringLiteral("horizontal"));
    }
    {
        SettingsUserDefaults defaults(dir.filePath(QStringLiteral("drop.ini")));
        writeUnowned(defaults);
        ReadingProgressStore::dropUnowned(defaults);
        EXPECT_FALSE(ReadingProgressStore::hasUnowned(defaults));
        // The full list of keys proves that the read marks went along with the positions and that
        // only the unrelated setting is left.
        EXPECT_EQ(defaults.keys(), QStringList({ QStringLiteral("morvi_reader_mode") }));
    }
}

} // namespace
