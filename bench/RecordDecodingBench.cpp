// What strict decoding costs against Qt's bare parse (QJsonDocument::fromJson) of the same bytes:
// a page of 25 comics, a page of 100 comments, and the 25-comic page made awkward one way at a
// time (escaped keys, 19-digit integers, -0, a byte-order mark, \u0000 in strings, duplicate
// keys, nesting 60 deep). Goal: strict decode at most 0.5x the bare parse on every one.
// Also: a 1 MB reply with 80,000 keys decodes within 20 ms, and after a 19 MB reply
// the resident size comes back within 20 MB of where it was.
//
// Samples are interleaved (parse, decode, parse, ... with the order alternating by round) so a
// busy machine slows both alike; each figure is a median with its 10th-90th percentile spread.
// Arguments: --rounds=N (default 41), --filter=TEXT (fixtures whose name contains TEXT; the large
// replies only without a filter), --large (the large replies only), --profile=decode|parse (only that
// work on the chosen fixtures for about three seconds each, nothing measured: for a profiler).

#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Comments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace morvi;

namespace {

QString text(const char* prefix, int i)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i);
}

// Builds the JSON reply that the fixtures start from. QJsonObject keeps its keys sorted, so the
// text opens with "data" whatever the order written here; hugePage and duplicateKeys depend on
// that ordering.
QByteArray envelope(const QJsonObject& data)
{
    const QJsonObject root { { QStringLiteral("statusCode"), 200 }, { QStringLiteral("message"), QStringLiteral("Success") },
        { QStringLiteral("data"), data } };
    // Compact output puts no space after a colon. The awkward variants search the bytes for
    // patterns such as "finished": and would find nothing in indented text.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Each value follows from the index alone, so every call returns the same bytes. The variants
// below rebuild these numbers to find them, so a change to totalReads, totalTolimo or the opening
// words of the description must be repeated there.
QByteArray comicsPage()
{
    QJsonArray comics;
    for (int i = 0; i < 25; ++i) {
        // The id is a 12-character prefix and the index padded to 12 digits, 24 characters in all.
        // Titles alternate between two scripts: i = 0, 3, 6 and so on take the second text.
        comics.append(QJsonObject {
            { QStringLiteral("id"), QStringLiteral("66f1c2a9e4b0%1").arg(i, 12, 10, QLatin1Char('0')) },
            { QStringLiteral("morCode"), QStringLiteral("MC%1").arg(1000 + i, 7, 10, QLatin1Char('0')) },
            { QStringLiteral("title"), i % 3 ? text("Chợ Đêm Ở Phố Cổ, tập", i) : text("夜市の物語 第", i) },
            { QStringLiteral("authors"), QJsonArray { QStringLiteral("Nguyễn Văn An"), QStringLiteral("Sato Kenji") } },
            { QStringLiteral("description"),
                QStringLiteral("A night market opens only when the rain stops. Every stall sells a memory, and the girl who runs "
                               "the noodle cart has forgotten whose memories she is cooking. Chapter %1 follows her across the river.")
                    .arg(i) },
            { QStringLiteral("translationTeams"), QJsonArray { QStringLiteral("Moonlight Scans") } },
            { QStringLiteral("categories"), QJsonArray { QStringLiteral("Drama"), QStringLiteral("Fantasy"), QStringLiteral("Slice of Life") } },
            { QStringLiteral("tags"), QJsonArray { QStringLiteral("night"), QStringLiteral("food"), QStringLiteral("memory"), QStringLiteral("river") } },
            { QStringLiteral("languages"), QJsonArray { QStringLiteral("vi"), QStringLiteral("en") } },
            { QStringLiteral("finished"), i % 4 == 0 },
            { QStringLiteral("totalEpisodes"), 12 + i },
            { QStringLiteral("totalPages"), 340 + 17 * i },
            { QStringLiteral("totalReads"), 120345 + 1000 * i },
            { QStringLiteral("totalBookmarks"), 2345 + i },
            { QStringLiteral("totalLikes"), 5678 + 3 * i },
            { QStringLiteral("totalTolimo"), 91 + i },
            { QStringLiteral("thumbnailUrl"), QStringLiteral("https://cdn.example.com/covers/66f1c2a9e4b0%1/cover-640.webp").arg(i) },
            { QStringLiteral("createdAt"), QStringLiteral("2024-03-14T09:26:53.589Z") },
            { QStringLiteral("updatedAt"), QStringLiteral("2025-01-02T18:04:11.002Z") },
        });
    }
    return envelope(QJsonObject { { QStringLiteral("comics"), comics },
        { QStringLiteral("nextPageToken"), QStringLiteral("eyJvZmZzZXQiOjI1LCJzb3J0IjoibGF0ZXN0In0") },
        { QStringLiteral("totalCount"), 1234 } });
}

// The second argument decides what is built: an array, even an empty one, makes a top-level
// comment with its reply preview and count, while null makes a reply, which has a count of 0 and
// carries a parentId.
QJsonObject commentJson(int i, const QJsonValue& replies)
{
    QJsonObject o {
        { QStringLiteral("id"), QStringLiteral("c0mm3nt%1").arg(i, 8, 10, QLatin1Char('0')) },
        { QStringLiteral("targetType"), QStringLiteral("comic") },
        { QStringLiteral("targetId"), QStringLiteral("66f1c2a9e4b0000000000007") },
        { QStringLiteral("user"),
            QJsonObject { { QStringLiteral("id"), QStringLiteral("u53r%1").arg(i % 17, 6, 10, QLatin1Char('0')) },
                { QStringLiteral("displayName"), i % 2 ? QStringLiteral("Trần Thị Bình") : QStringLiteral("night_reader") },
                { QStringLiteral("username"), QStringLiteral("reader%1").arg(i % 17) },
                { QStringLiteral("bio"), i % 3 ? QString() : QStringLiteral("Reads everything with a cat on the keyboard.") },
                { QStringLiteral("avatarUrl"), QStringLiteral("https://cdn.example.com/avatars/%1.jpg").arg(i % 17) },
                { QStringLiteral("createdAt"), QStringLiteral("2023-11-05T12:00:00Z") } } },
        { QStringLiteral("content"),
            i % 4 ? QStringLiteral("Loved this chapter, the noodle cart scene got me. Anyone else reading MC0001007 too?")
                  : QStringLiteral("Tuyệt vời! Chờ tập tiếp theo 😭") },
        { QStringLiteral("createdAt"), QStringLiteral("2025-01-02T18:04:11.002Z") },
        { QStringLiteral("updatedAt"), QStringLiteral("2025-01-02T18:04:11.002Z") },
        { QStringLiteral("totalLikes"), i * 3 % 41 },
        { QStringLiteral("totalReplies"), replies.isArray() ? replies.toArray().size() : 0 },
        { QStringLiteral("latestReplies"), replies },
        { QStringLiteral("isLiked"), i % 5 == 0 },
        { QStringLiteral("isTolimo"), false },
        { QStringLiteral("totalTolimo"), i % 7 },
    };
    // Only a reply gets the key at all; on a top-level comment it is absent rather than null.
    if (!replies.isArray())
        o.insert(QStringLiteral("parentId"), QStringLiteral("c0mm3nt%1").arg(i / 100, 8, 10, QLatin1Char('0')));
    return o;
}

// The page holds 140 comment objects: 100 at the top level, and two replies under each of the 20
// whose index is a multiple of 5.
QByteArray commentsPage()
{
    QJsonArray comments;
    for (int i = 0; i < 100; ++i) {
        // Every fifth comment previews two replies; the rest carry an empty preview.
        QJsonArray replies;
        if (i % 5 == 0) {
            // Adding 1000 and 2000 keeps reply ids apart from each other and from the top-level
            // ids 0 to 99. Passing null also ends the nesting at one level.
            replies.append(commentJson(1000 + i, QJsonValue::Null));
            replies.append(commentJson(2000 + i, QJsonValue::Null));
        }
        comments.append(commentJson(i, replies));
    }
    return envelope(QJsonObject { { QStringLiteral("comments"), comments },
        { QStringLiteral("nextPageToken"), QStringLiteral("eyJvZmZzZXQiOjEwMH0") }, { QStringLiteral("totalCount"), 482 } });
}


// ---- the awkward variants of the comic page ----

QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    // The parameter is a copy, so the caller's bytes stay as they were. Every occurrence is
    // replaced, which puts the change into all 25 comics at once.
    return bytes.replace(from, to);
}

QByteArray escapedKeys()
{
    QByteArray page = comicsPage();
    for (const char* key : { "id", "title", "authors", "description", "tags", "totalReads", "thumbnailUrl", "createdAt" }) {
        // The quotes and the colon are part of the pattern, so only a whole key matches, never the
        // same word inside a value or a longer key.
        const QByteArray plain = QByteArray("\"") + key + "\":";
        QByteArray escaped = "\"\\u00" + QByteArray::number(uchar(key[0]), 16) + (key + 1) + "\":";
        page.replace(plain, escaped);
    }
    return page;
}

// Swaps each totalReads for a 19-digit number. 1234567890123456789 + i still fits a signed 64-bit
// integer but lies above 2^53, so a double could not hold every such value exactly.
QByteArray longIntegers()
{
    QByteArray page = comicsPage();
    for (int i = 0; i < 25; ++i)
        page.replace("\"totalReads\":" + QByteArray::number(120345 + 1000 * i), "\"totalReads\":" + QByteArray::number(1234567890123456789LL + i));
    return page;
}

// The comma in the pattern makes the whole number match, from 91 up to 115. It is there to be
// found because translationTeams sorts after totalTolimo, so this is not the object's last key.
QByteArray negativeZeros()
{
    QByteArray page = comicsPage();
    for (int i = 0; i < 25; ++i)
        page.replace("\"totalTolimo\":" + QByteArray::number(91 + i) + ",", "\"totalTolimo\":-0,");
    return page;
}

QByteArray byteOrderMark()
{
    return "\xEF\xBB\xBF" + comicsPage();
}

QByteArray escapedNul()
{
    return replaced(comicsPage(), "A night market opens", "A night\\u0000market opens");
}

// Each comic gets a second "title". As keys are written sorted, "finished" stands before the real
// title, so the inserted one is met first and the real one later.
QByteArray duplicateKeys()
{
    return replaced(comicsPage(), "\"finished\":", "\"title\":\"An earlier title\",\"finished\":");
}

// Thirty arrays around thirty objects around the number 1 make 60 levels below the comic itself,
// closed in the reverse order. They sit under a key the page does not otherwise use, so the
// comic's own fields are unchanged.
QByteArray deepNesting()
{
    const QByteArray deep = QByteArray(30, '[') + QByteArray("{\"a\":").repeated(30) + "1" + QByteArray(30, '}') + QByteArray(30, ']');
    return replaced(comicsPage(), "\"finished\":", "\"extra\":" + deep + ",\"finished\":");
}

// ---- timing ----

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Carries no unit of its own: compareAll fills it with microseconds and with plain ratios,
// largeReplies with milliseconds.
struct Spread {
    double median = 0;
    double low = 0; // 10th percentile
    double high = 0; // 90th percentile
};

// Sorts its own copy and picks the nearest sample without interpolating. With 41 samples the
// median is index 20 and the percentiles are 4 and 36; with 3 they are 1, 0 and 2. The list must
// not be empty, as size() - 1 would wrap.
Spread spreadOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[size_t(q * double(samples.size() - 1) + 0.5)]; };
    return { at(0.5), at(0.1), at(0.9) };
}

// Returns the mean microseconds of one call over the batch, so single slow calls are averaged in.
// The count must be at least 1.
template <typename Work>
double timeBatch(int iterations, Work work)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < iterations; ++i)
        work();
    return micros(Clock::now() - start) / iterations;
}

// The empty asm takes the document's address and claims to touch memory, so the compiler must
// really build it. The document is destroyed before returning, so freeing it is part of the
// measured time.
[[gnu::noinline]] void parseOnce(const QByteArray& bytes)
{
    QJsonDocument document = QJsonDocument::fromJson(bytes);
    asm volatile("" : : "r"(&document) : "memory");
}

// Does the same as parseOnce for the strict reader, with the same barrier and the release
// included. A decoding error is swallowed here, so a timing says nothing about success;
// decodeError has to be asked for that.
template <typename P>
[[gnu::noinline]] void decodeOnce(const QByteArray& bytes)
{
    try {
        APIResponse<P> reply = decodeEnvelope<P>(bytes);
        asm volatile("" : : "r"(&reply) : "memory");
    } catch (const DecodingError&) {
    }
}

/// Decodes the reply as the type it is; the error when it does not decode.
template <typename P>
std::optional<QString> decodeError(const QByteArray& bytes)
{
    try {
        const APIResponse<P> reply = decodeEnvelope<P>(bytes);
        (void)reply;
        return std::nullopt;
    } catch (const DecodingError& e) {
        // Only a DecodingError becomes a message; another kind of exception would pass through to
        // the caller.
        return e.message();
    }
}

// The record type is hidden behind the two functions, so pages of comics and of comments can share
// one vector. The name is only pointed at: it has to outlive the fixture, as a string literal
// does.
struct Fixture {
    const char* name;
    QByteArray bytes;
    std::function<void(const QByteArray&)> decode;
    std::function<std::optional<QString>(const QByteArray&)> check;
};

// Binds the record type P into both functions, so what is timed and what is checked decode as the
// same type.
template <typename P>
Fixture fixture(const char* name, QByteArray bytes)
{
    return { name, std::move(bytes), [](const QByteArray& b) { decodeOnce<P>(b); }, [](const QByteArray& b) { return decodeError<P>(b); } };
}

// Prints one row per fixture and returns whether every one met the goal. It does not check that
// the fixtures decode; main does so before calling it.
bool compareAll(const std::vector<Fixture>& fixtures, int rounds)
{
    bool allMet = true;
    std::printf("%-18s %8s %22s %22s %16s\n", "reply", "bytes", "Qt parse us (p10-p90)", "decode us (p10-p90)", "ratio (p10-p90)");
    for (const Fixture& f : fixtures) {
        // About 2 ms a sample, so timer resolution does not matter.
        const double once = timeBatch(3, [&] { parseOnce(f.bytes); });
        // A parse of 80 us gives 25 iterations. The 0.01 floor prevents a division by zero and
        // caps the count at 200,000; a parse slower than 2 ms still runs once. Decoding uses the
        // same count, so both figures average equally many calls.
        const int iterations = std::max(1, int(2000.0 / std::max(once, 0.01)));
        std::vector<double> parse, decode, ratio;
        for (int r = 0; r < rounds; ++r) {
            double p = 0;
            double d = 0;
            if (r % 2 == 0) {
                p = timeBatch(iterations, [&] { parseOnce(f.bytes); });
                d = timeBatch(iterations, [&] { f.decode(f.bytes); });
            } else {
                d = timeBatch(iterations, [&] { f.decode(f.bytes); });
                p = timeBatch(iterations, [&] { parseOnce(f.bytes); });
            }
            parse.push_back(p);
            decode.push_back(d);
            // The ratio is taken within a round, so a slowdown that hits both halves cancels out:
            // 40/100 and 80/200 both give 0.4. The median is then taken over these ratios, not
            // computed from the two medians.
            ratio.push_back(d / p);
        }
        const Spread ps = spreadOf(parse);
        const Spread ds = spreadOf(decode);
        const Spread rs = spreadOf(ratio);
        const bool met = rs.median <= 0.5;
        // A miss is remembered but does not end the loop, so the table still covers every fixture.
        allMet = allMet && met;
        std::printf("%-18s %8lld %8.1f (%5.1f-%6.1f) %8.1f (%5.1f-%6.1f) %5.2f (%4.2f-%4.2f)%s\n", f.name, (long long)f.bytes.size(),
            ps.median, ps.low, ps.high, ds.median, ds.low, ds.high, rs.median, rs.low, rs.high, met ? "" : "  MISSED");
    }
    std::printf("goal: decode <= 0.50x the bare parse on every reply: %s\n\n", allMet ? "met" : "MISSED");
    return allMet;
}

// ---- the large replies ----

QByteArray manyKeys()
{
    QByteArray data = R"({"statusCode":200,"message":"ok","data":{)";
    // An entry is 16 bytes, and the loop ends at whichever limit is reached first. The 64 bytes
    // held back leave room for the last entry and the closing text, so the reply stays under 1 MB.
    for (int i = 0; data.size() < 1024 * 1024 - 64 && i < 80000; ++i)
        data += "\"key" + QByteArray::number(i).rightJustified(6, '0') + "\":\"v\",";
    // Every entry ends in a comma, so a further key must follow for the JSON to be valid. The
    // known keys come last, which makes the reader pass all the others first.
    return data + R"("comics":[],"totalCount":0}})";
}

QByteArray hugePage(qsizetype size)
{
    const QByteArray page = comicsPage();
    // The first bracket opens the comics array because "comics" is the first key inside "data". No
    // array follows it, so the last bracket in the page closes it.
    const qsizetype open = page.indexOf('[') + 1;
    const qsizetype close = page.lastIndexOf(']');
    const QByteArray comics = page.mid(open, close - open);
    QByteArray out = page.left(open);
    out.reserve(size + page.size());
    while (out.size() < size)
        out += comics + ',';
    // The final copy goes in without a comma, which a JSON array does not allow before its closing
    // bracket. The result therefore ends up somewhat larger than the size asked for.
    out += comics;
    return out + page.mid(close);
}

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    // The first two fields are the total and the resident size, both counted in pages: 25,600
    // pages of 4,096 bytes are 100 MB. If the file cannot be read, the result is 0.
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool largeReplies(int rounds)
{
    bool met = true;
    const QByteArray keys = manyKeys();
    std::vector<double> times;
    // At most 21 rounds are run however many were asked for. Dividing by 1000 turns microseconds
    // into milliseconds, the unit of the goal.
    for (int r = 0; r < std::min(rounds, 21); ++r)
        times.push_back(timeBatch(1, [&] { decodeOnce<ComicsListData>(keys); }) / 1000.0);
    const Spread k = spreadOf(times);
    std::vector<double> qt;
    for (int r = 0; r < std::min(rounds, 21); ++r)
        qt.push_back(timeBatch(1, [&] { parseOnce(keys); }) / 1000.0);
    const Spread q = spreadOf(qt);
    // It is a page of comics with many unknown keys: it must decode as one, not merely fail fast.
    const std::optional<QString> keysError = decodeError<ComicsListData>(keys);
    const bool keysMet = k.median <= 20.0 && !keysError;
    if (keysError)
        std::printf("80,000 keys: does not decode as a page of comics: %s\n", qPrintable(*keysError));
    met = met && keysMet;
    std::printf("80,000 keys, %.2f MB: decode %.2f ms (%.2f-%.2f), Qt parse %.2f ms; goal <= 20 ms and decoded: %s\n",
        double(keys.size()) / (1024.0 * 1024.0), k.median, k.low, k.high, q.median, keysMet ? "met" : "MISSED");

    // The reader's own buffers first (the payload is read as EmptyData, so no records are kept),
    // then with the records, and Qt's bare parse of the same bytes for reference. Records freed
    // by the caller stay in malloc's heap until it is trimmed; that is the allocator's doing.
    // One round each: a second round would reuse the heap the first one grew.
    const QByteArray small = comicsPage();
    const auto residentAfter = [&](const char* what, const std::function<void(const QByteArray&)>& read) {
        // Small decodes first bring the heap to its working size, so that growth is not charged to
        // the large reply. The same 20 run again before the second reading, so both are taken in
        // like conditions.
        for (int i = 0; i < 20; ++i)
            decodeOnce<ComicsListData>(small);
        const double before = residentMb();
        {
            // The reply lives only in this inner block, so its own 19 MB are released before
            // memory is read again. It is built before the clock starts.
            const QByteArray huge = hugePage(19 * 1024 * 1024);
            const Clock::time_point start = Clock::now();
            read(huge);
            std::printf("19 MB reply, %s: %.1f ms; ", what, micros(Clock::now() - start) / 1000.0);
        }
        for (int i = 0; i < 20; ++i)
            decodeOnce<ComicsListData>(small);
        const double grown = residentMb() - before;
        std::printf("resident afterwards +%.1f MB\n", grown);
        return grown;
    };
    // Only this figure is held to the 20 MB goal; the two after it are printed for comparison. It
    // has to come first, since heap left grown by the others would hide what the reader keeps.
    const double reader = residentAfter("reader alone", [](const QByteArray& bytes) { decodeOnce<EmptyData>(bytes); });
    residentAfter("reader and records", [](const QByteArray& bytes) { decodeOnce<ComicsListData>(bytes); });
    residentAfter("Qt's bare parse", [](const QByteArray& bytes) { parseOnce(bytes); });
    // Measured last: checking it grows the heap the figures above start from.
    if (const std::optional<QString> error = decodeError<ComicsListData>(hugePage(19 * 1024 * 1024)))
        std::printf("19 MB reply does not decode as a page of comics: %s\n", qPrintable(*error));
    const bool rssMet = reader <= 20.0;
    met = met && rssMet;
    std::printf("goal: the reader's buffers come back within 20 MB after a 19 MB reply: %s\n", rssMet ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 41;
    QByteArray filter;
    bool largeOnly = false;
    QByteArray profile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            largeOnly = true;
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(3, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--filter=", 9) == 0)
            filter = argv[i] + 9;
        else if (std::strncmp(argv[i], "--profile=", 10) == 0)
            profile = argv[i] + 10;
    }
    std::vector<Fixture> all {
        fixture<ComicsListData>("comics25", comicsPage()),
        fixture<CommentsListData>("comments100", commentsPage()),
        fixture<ComicsListData>("escaped-keys", escapedKeys()),
        fixture<ComicsListData>("19-digit-ints", longIntegers()),
        fixture<ComicsListData>("minus-zero", negativeZeros()),
        fixture<ComicsListData>("byte-order-mark", byteOrderMark()),
        fixture<ComicsListData>("escaped-nul", escapedNul()),
        fixture<ComicsListData>("duplicate-keys", duplicateKeys()),
        fixture<ComicsListData>("nesting-60", deepNesting()),
    };
    std::vector<Fixture> chosen;
    for (const Fixture& f : all) {
        // The match is case-sensitive and may fall anywhere in the name: "escaped" picks both
        // escaped-keys and escaped-nul.
        if (filter.isEmpty() || QByteArray(f.name).contains(filter))
            chosen.push_back(f);
    }
    // Every fixture must decode as the reply it is: a benchmark of failures would flatter the reader.
    for (const Fixture& f : chosen) {
        if (const std::optional<QString> error = f.check(f.bytes)) {
            std::printf("%s does not decode: %s\n", f.name, qPrintable(*error));
            return 1;
        }
    }
    if (!profile.isEmpty()) {
        for (const Fixture& f : chosen) {
            const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
            long long runs = 0;
            while (Clock::now() < end) {
                // The clock is read once per 100 runs, which keeps it out of the profile; a
                // fixture can overrun its three seconds by up to one such batch.
                for (int i = 0; i < 100; ++i) {
                    // Any value other than "parse" profiles decoding.
                    if (profile == "parse")
                        parseOnce(f.bytes);
                    else
                        f.decode(f.bytes);
                }
                runs += 100;
            }
            std::printf("%s: %lld runs\n", f.name, runs);
        }
        return 0;
    }
    bool met = largeOnly || compareAll(chosen, rounds);
    // largeReplies stands on the left so that it runs even when the comparison has already missed
    // its goal.
    if (filter.isEmpty())
        met = largeReplies(rounds) && met;
    std::printf("%s\n", met ? "all goals met" : "some goals missed");
    // A missed goal shows only in the printed text; the exit code is 1 only when a fixture does
    // not decode.
    return 0;
}
