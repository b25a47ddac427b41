/*
 * Fills the store with a made-up catalogue of categories, tags, uploaders, comics, episodes and
 * comments, driven by a seeded generator. seed() is the way in: inside one transaction it compares
 * a key built from the parameters with the one stored, and runs the generation when there is none.
 * Comics are written first, with one generator per comic, and comments follow with generators of
 * their own. The order and number of draws shape the data, so a draw added or moved changes what
 * comes after it in that comic. Ids and page sizes are computed from numbers alone, without a
 * draw.
 */
#include "Catalogue.h"

#include "Store.h"

#include <QSqlError>
#include <QSet>
#include <QStringList>

#include <array>
#include <stdexcept>

namespace catalogue {

namespace {

// 2025-06-01T00:00:00Z: the catalogue's "today", fixed so that generated
// timestamps do not depend on when the service starts.
constexpr qint64 kCatalogueNowMs = 1748736000000LL;
constexpr qint64 kDayMs = 24LL * 3600 * 1000;
// Sizes the uploader table and bounds the random picks of creators and commenters, so it must
// match the number of entries in kUploaders.
constexpr int kUploaderCount = 15;

// SplitMix64: small, fast and specified bit for bit, unlike the standard
// distributions, so the catalogue is identical on every platform.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    // The state moves on by a fixed odd step and the result is mixed from a copy. Unsigned
    // arithmetic wraps at 64 bits by definition, which the sequence relies on.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive, as zero would divide by zero.
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are included: between(3, 8) is 3 + below(6), so 3 to 8.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Costs one draw and returns a reference into the list. The draw depends on the list's length,
    // so adding an entry to a table changes existing picks.
    template <class List>
    const auto& pick(const List& list) { return list[below(int(std::size(list)))]; }

private:
    quint64 m_state;
};

// The title does double duty: slug() makes the category id from it, and comics refer to the
// category by the title itself.
struct CategoryDef
{
    const char* title;
    const char* description;
};

// The order here becomes the stored position. Titles and descriptions are read as Latin-1, so they
// have to stay plain ASCII; the same holds for the tables from here down to the episode phrases.
const CategoryDef kCategories[] = {
    {"Action", "Fights, chases and heroes who do not sit still."},
    {"Romance", "Hearts, letters and the long way round to a confession."},
    {"Fantasy", "Magic, quests and worlds with their own rules."},
    {"Comedy", "Gags, mix-ups and characters who never learn."},
    {"Drama", "Families, rivals and choices that cost something."},
    {"Horror", "Things in the dark, and the people who look anyway."},
    {"Mystery", "Clues, alibis and one detail that does not fit."},
    {"Sci-Fi", "Starships, machines and the future gone sideways."},
    {"Slice of Life", "Small days, good food and quiet friendships."},
    {"Sports", "Training arcs, tournaments and the final whistle."},
    {"Historical", "Courts, wars and lives from long ago."},
    {"Adventure", "Maps, ruins and the road to somewhere new."},
};

const char* const kTags[] = {
    "time-travel", "school", "magic", "isekai", "revenge", "cooking", "dragons", "office", "idol", "martial-arts",
    "detective", "vampires", "space", "robots", "music", "friendship", "rivals", "royalty", "samurai", "ghosts",
    "survival", "apocalypse", "reincarnation", "villainess", "game-world", "cultivation", "mecha", "pirates", "witches",
    "heist", "band", "baseball", "soccer", "chess", "cats", "dungeon", "academy", "post-war", "cyberpunk", "small-town",
};

const char* const kAuthors[] = {
    "Aiko Tanabe", "Minh Tran", "Sora Kim", "Lena Hart", "Hiro Mizuno", "Bao Nguyen", "Jae-won Park", "Clara Voss",
    "Kenji Arai", "Linh Pham", "Mira Solberg", "Yuto Sakai", "Ana Ruiz", "Tomas Novak", "Hana Lee", "Quang Le",
    "Rin Okada", "Eva Lindqvist", "Daichi Mori", "Thu Hoang", "Noah Becker", "Yuna Choi", "Iris Moreau", "Kaito Fujii",
    "Mai Vo", "Sven Aalto", "Nari Jung", "Lucia Romano", "Ren Hayashi", "Vy Dang", "Oskar Berg", "Emi Ishida",
    "Duc Bui", "Seo-yeon Han", "Paul Girard", "Akira Endo", "Trinh Ly", "Maya Stein", "Haruto Ono", "Kim Ngan",
};

const char* const kTeams[] = {
    "Moonlit Scans", "Paper Lantern", "Inkwell Crew", "Night Owl Translations", "Blue Ribbon", "Lotus Team",
    "Red Thread", "Starfall Group", "Tea Break Subs", "Quiet Harbor", "Crane Studio", "Maple Leaf Team",
};

const char* const kLanguages[] = {"en", "vi", "ja", "ko", "zh", "fr", "es"};

const char* const kAdjectives[] = {
    "Crimson", "Silent", "Midnight", "Golden", "Broken", "Hidden", "Frozen", "Burning", "Last", "Wandering",
    "Hollow", "Paper", "Iron", "Velvet", "Distant", "Restless", "Emerald", "Lonely", "Starlit", "Wild",
};

const char* const kNouns[] = {
    "Archive", "Ronin", "Garden", "Tower", "Sword", "Lantern", "Oath", "Harbor", "Crown", "Signal",
    "Orchard", "Compass", "Kitchen", "Academy", "Dragon", "Melody", "Shrine", "Circuit", "Voyage", "Letter",
};

const char* const kPlaces[] = {
    "the North", "Seven Seas", "Old Kyoto", "Hanoi Nights", "the Glass City", "Ember Valley", "the Last Station",
    "Moon Street", "the Salt Desert", "Cloud Harbor",
};

const char* const kEpisodePhrases[] = {
    "The Beginning", "A Stranger Arrives", "Broken Promises", "Into the Storm", "The Long Night", "Homecoming",
    "Secrets", "The Duel", "Crossroads", "First Snow", "Old Friends", "The Trial", "Running Out of Time", "Aftermath",
};

// Username, display name and bio, where the bio may be empty. Display name and bio are read as
// UTF-8, the username as Latin-1.
const char* const kUploaders[kUploaderCount][3] = {
    {"aiko_reads", "Aiko", "Uploads cosy slice-of-life every weekend."},
    {"minh.translates", "Minh T.", "Translator. Coffee first, then panels."},
    {"sora-scans", "Sora", ""},
    {"lena_h", "Lena Hart", "Fantasy nerd. Maps in every margin."},
    {"kenji.a", "Kenji", "Sports manga and nothing else."},
    {"bao_nguyen", "Bao", "Night owl, day reader."},
    {"hana.lee", "Hana Lee", "Romance, drama, more romance."},
    {"tomas_n", "Tomas", "Collecting old-school adventure comics."},
    {"rin_okada", "Rin", ""},
    {"quang.le", "Quang", "Mysteries with a twist, please."},
    {"eva-l", "Eva L.", "Horror fan who sleeps with the light on."},
    {"daichi_m", "Daichi", "Sci-fi and robots."},
    {"thu.hoang", "Thu Hoang", "Historical dramas and tea."},
    {"noah_b", "Noah", "Reads everything once, comedy twice."},
    {"maya_stein", "Maya", "Team lead at Crane Studio."},
};

// Read as UTF-8, unlike the name tables above, so any script or emoji can stand here.
const char* const kCommentTexts[] = {
    "This chapter hit hard. Can't wait for the next one.",
    "The art keeps getting better every episode.",
    "Who else reread the last page three times?",
    "Thanks for the translation, team!",
    "I did not see that twist coming.",
    "Slow start, but it pays off around episode 4.",
    "The side characters deserve their own spin-off.",
    "Binged all of it in one night. No regrets.",
    "Hay quá! Chờ chap mới 😍",
    "続きが楽しみ！",
    "Honestly the best thing I've read this year.",
    "Not my usual genre, but I'm hooked.",
};

const char* const kReplyTexts[] = {
    "Same here!", "Agreed, completely.", "No spoilers please 😅", "Right? The pacing is perfect.",
    "I think the author hinted at it in chapter 2.", "Thanks, I'll give it a try.", "Haha, exactly.",
};

// Short code written by a reader: as stored, in lower case without the zero padding, or with
// full-width digits, as people paste them.
QString writtenCode(int number, int style)
{
    // For number 42, style 0 gives MC0000042, style 1 gives mc42, and style 2 gives MC followed by
    // seven full-width digits. Those start at U+FF10, so '4' becomes U+FF14.
    const QString padded = QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
    if (style == 1)
        return QStringLiteral("mc%1").arg(number);
    if (style == 2) {
        QString wide = QStringLiteral("MC");
        for (QChar c : padded)
            wide += QChar(0xFF10 + (c.unicode() - '0'));
        return wide;
    }
    return QStringLiteral("MC") + padded;
}

// One character in, one out: "Slice of Life" becomes "slice-of-life". Titles that differ only in
// case or punctuation would collide, and the results are used as ids.
QString slug(const QString& text)
{
    QString out;
    for (QChar c : text.toLower())
        out += c.isLetterOrNumber() ? c : QLatin1Char('-');
    return out;
}

// The index counts from 0 and the id from 1, so index 0 is user-001.
QString uploaderId(int index)
{
    return QStringLiteral("user-%1").arg(index + 1, 3, 10, QLatin1Char('0'));
}

// 50 comics with seed 7 give "v2;comics=50;seed=7"; a long strip is added just when one is asked
// for. seed() compares nothing but this text, so a change in what generate() writes goes unnoticed
// in a filled store unless the text changes too.
QString catalogueKey(int comicCount, quint32 seed, int longStripPages)
{
    if (longStripPages > 0)
        return QStringLiteral("v2;comics=%1;seed=%2;longStrip=%3").arg(comicCount).arg(seed).arg(longStripPages);
    return QStringLiteral("v2;comics=%1;seed=%2").arg(comicCount).arg(seed);
}

// The first draw chooses the pattern, the next two fill it. Repeats across comics are expected,
// and generate() resolves them.
QString makeTitle(Rng& rng)
{
    switch (rng.below(4)) {
    case 0:
        return QStringLiteral("The %1 %2").arg(QLatin1String(rng.pick(kAdjectives)), QLatin1String(rng.pick(kNouns)));
    case 1:
        return QStringLiteral("%1 of %2").arg(QLatin1String(rng.pick(kNouns)), QLatin1String(rng.pick(kPlaces)));
    case 2:
        return QStringLiteral("%1 %2").arg(QLatin1String(rng.pick(kAdjectives)), QLatin1String(rng.pick(kNouns)));
    default:
        return QStringLiteral("%1 & %2").arg(QLatin1String(rng.pick(kNouns)), QLatin1String(rng.pick(kNouns)));
    }
}

// Picks `count` distinct indexes below `n`, in pick order.
QList<int> distinct(Rng& rng, int n, int count)
{
    QList<int> picked;
    // A repeated index is thrown away and drawn again, so the number of draws varies. Capping at n
    // keeps the loop from running forever when more are asked for than exist, and with n at 0 it
    // does not start.
    while (picked.size() < qMin(count, n)) {
        const int i = rng.below(n);
        if (!picked.contains(i))
            picked.append(i);
    }
    return picked;
}

// Prepared once, executed per row: seeding inserts tens of thousands of rows.
class Insert
{
public:
    // A bad statement fails here, before a row is written with it; the exception ends the seeding
    // and seed() reports its text.
    Insert(QSqlDatabase& db, const QString& statement) : m_query(db)
    {
        if (!m_query.prepare(statement))
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }
    // Values are bound by position, so their order and number must match the question marks of the
    // statement.
    void operator()(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values[i]);
        if (!m_query.exec())
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }

private:
    QSqlQuery m_query;
};

// Seeded comments of one comic. Comic 1 carries every kind that a comment view must survive:
// short codes in their written forms, HTML-like text, very long text, threads with replies.
void generateComments(QSqlDatabase& db, int seq, const QList<int>& codes, quint64 seed)
{
    // Seeded from the catalogue seed and the comic number, so the draws for one comic's comments
    // do not depend on how many another comic had.
    Rng rng(seed * 0x9E3779B97F4A7C15ULL + quint64(seq) * 31 + 17);
    Insert comment(db, QStringLiteral("INSERT INTO comments (id, target_type, target_id, user_id, parent_id, content, total_likes,"
                                      " total_tolimo, created_at_ms, updated_at_ms) VALUES (?, 'comic', ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QString comic = comicId(seq);
    // Walks the list in steps of five, wrapping at the end and skipping comics without a code.
    // With 50 comics, comic 1 looks at index 5, which is comic 6, code MC0152243. The wrap ties
    // the result to the number of comics. If nothing is found, 42 stands in.
    const auto otherCode = [&](int style) {
        for (int step = 1; step < codes.size(); ++step) {
            const int number = codes.value((seq - 1 + step * 5) % codes.size());
            if (number != 0)
                return writtenCode(number, style);
        }
        return writtenCode(42, style);
    };

    QStringList texts;
    // Nine fixed texts, then six picked ones. Their order matters, because the first gets the five
    // replies below. The long review comes to 1940 characters.
    if (seq == 1) {
        texts << QStringLiteral("If you liked this, read %1 next.").arg(otherCode(0))
              << QStringLiteral("%1 has the same artist, trust me").arg(otherCode(1))
              << QStringLiteral("Pasted from my notes: %1").arg(otherCode(2))
              << QStringLiteral("<b>Best chapter so far!</b>")
              << QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\" onerror=\"alert(1)\"> look at this panel")
              << QStringLiteral("<a href=\"javascript:alert(1)\">click for the raw scans</a> & more")
              << QStringLiteral("Long review, sorry. ") + QStringLiteral("The pacing, the colours and the quiet panels all work together. ").repeated(30)
              << QStringLiteral("Line one\nLine two\n\nLine four after a blank line")
              << QStringLiteral("Codes next to text: (%1), xMC1234567 and MC12345678 are not codes").arg(otherCode(0));
        for (int i = 0; i < 6; ++i)
            texts << QString::fromUtf8(rng.pick(kCommentTexts));
    } else {
        // Comics 5, 9, 13 and so on get 3 to 8 comments, the others 0 to 2, so empty comment lists
        // occur as well.
        const int count = seq % 4 == 1 ? rng.between(3, 8) : rng.below(3);
        for (int i = 0; i < count; ++i)
            texts << (rng.below(6) == 0 ? QStringLiteral("Also worth it: %1").arg(otherCode(rng.below(3)))
                                        : QString::fromUtf8(rng.pick(kCommentTexts)));
    }

    // 10 to 60 days back. Comics are at least 60 days old, so no comment is older than its comic,
    // and even the longest thread, under two days from first to last entry, ends before the
    // catalogue's today.
    const qint64 start = kCatalogueNowMs - qint64(rng.between(10, 60)) * kDayMs;
    for (int i = 0; i < texts.size(); ++i) {
        const QString id = QStringLiteral("cm-%1-%2").arg(seq, 4, 10, QLatin1Char('0')).arg(i + 1, 2, 10, QLatin1Char('0'));
        // Three hours apart plus less than one hour of jitter, so times rise with the comment
        // number.
        const qint64 at = start + qint64(i) * 3 * 3600 * 1000 + rng.below(3600) * 1000LL;
        qint64 updated = at;
        // Replies: comic 1's first comment has more than a preview shows.
        const int replies = seq == 1 && i == 0 ? 5 : (rng.below(3) == 0 ? rng.between(1, 3) : 0);
        // Replies follow at half-hour steps, with ids such as cm-0001-01-r1. They are inserted
        // before their parent, whose updated time is that of the last reply, so for a moment
        // parent_id names a row that is not there yet.
        for (int r = 0; r < replies; ++r) {
            const qint64 replyAt = at + qint64(r + 1) * 1800 * 1000;
            comment({QStringLiteral("%1-r%2").arg(id).arg(r + 1), comic, uploaderId(rng.below(kUploaderCount)), id,
                     QString::fromUtf8(rng.pick(kReplyTexts)), rng.below(6), 0, replyAt, replyAt});
            updated = replyAt;
        }
        comment({id, comic, uploaderId(rng.below(kUploaderCount)), QVariant(), texts[i], rng.below(40), rng.below(8), at, updated});
    }
}

void generate(QSqlDatabase& db, int comicCount, quint32 seed, int longStripPages)
{
    // Lets the first strip comic alone have the long episode, however many strips follow.
    bool longStripMade = false;
    Insert category(db, QStringLiteral("INSERT INTO categories (id, title, description, position, created_at_ms, updated_at_ms) VALUES (?, ?, ?, ?, ?, ?)"));
    Insert tag(db, QStringLiteral("INSERT INTO tags (id, title, created_at_ms, updated_at_ms) VALUES (?, ?, ?, ?)"));
    Insert user(db, QStringLiteral("INSERT INTO users (id, username, username_key, display_name, bio, avatar_path, created_at_ms) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    Insert comic(db, QStringLiteral("INSERT INTO comics (id, seq, mor_code, mor_code_key, title, description, finished, total_reads,"
                                    " total_bookmarks, total_likes, total_tolimo, creator_id, layout, hue, created_at_ms, updated_at_ms)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert value(db, QStringLiteral("INSERT INTO comic_values (comic_id, kind, position, value) VALUES (?, ?, ?, ?)"));
    Insert episode(db, QStringLiteral("INSERT INTO episodes (id, comic_id, ep_order, title, pages_count, created_at_ms, updated_at_ms) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    Insert baseline(db, QStringLiteral("INSERT INTO activity_baseline (comic_id, reads_24h, reads_7d, reads_30d, bookmarks_24h,"
                                       " bookmarks_7d, bookmarks_30d) VALUES (?, ?, ?, ?, ?, ?, ?)"));

    // The oldest comic is less than 721 days old, and the last uploader joins 14 days after this
    // point, so categories, tags and creators all predate the comics.
    const qint64 epoch = kCatalogueNowMs - 800 * kDayMs;
    int position = 0;
    for (const CategoryDef& def : kCategories) {
        const QString title = QLatin1String(def.title);
        category({QStringLiteral("cat-") + slug(title), title, QLatin1String(def.description), position++, epoch, epoch});
    }
    for (const char* name : kTags) {
        const QString title = QLatin1String(name);
        tag({QStringLiteral("tag-") + slug(title), title, epoch, epoch});
    }
    // No password columns are filled, so the salt stays NULL and verifyPassword in Auth.cpp turns
    // these accounts away.
    for (int i = 0; i < kUploaderCount; ++i) {
        const QString username = QLatin1String(kUploaders[i][0]);
        user({uploaderId(i), username, username.toLower(), QString::fromUtf8(kUploaders[i][1]),
              QString::fromUtf8(kUploaders[i][2]), QStringLiteral("avatars/%1.jpg").arg(uploaderId(i)), epoch + i * kDayMs});
    }

    QSet<QString> titles;
    for (int seq = 1; seq <= comicCount; ++seq) {
        // A generator per comic: a longer catalogue leaves earlier comics as they were, and an
        // extra draw in one comic does not shift the next, title clashes aside.
        Rng rng(quint64(seed) * 0x100000001B3ULL + quint64(seq));
        const QString id = comicId(seq);

        QString title = makeTitle(rng);
        // On a clash a new title is drawn and numbered, so a second "Silent Tower" may become
        // "Paper Oath 2". The number rises with each try, so an unused title is found in the end.
        for (int n = 2; titles.contains(title); ++n)
            title = QStringLiteral("%1 %2").arg(makeTitle(rng)).arg(n);
        titles.insert(title);

        // Two values out of five, so about 40 percent are strips.
        const Layout layout = rng.below(5) < 2 ? Layout::Strip : Layout::Pages;
        // Comics 1, 2 and 3 get 137, 274 and 51.
        const int hue = (seq * 137) % 360; // golden-angle steps keep neighbours apart

        // Most comics carry a short code; a few store it in a sloppy form
        // and a few have none, as a long-lived service's data would.
        QVariant morCode;
        // The padded upper-case form for lookups, kept apart from the code as written. Both stay
        // NULL for a comic without a code.
        QVariant morCodeKey;
        // Comics 14, 29, 44 and so on go without.
        if (seq % 15 != 14) {
            // Comic 1 gets 7919 + 104729 = 112648, so MC0112648. 7919 shares no factor with ten
            // million, so codes do not repeat within the first ten million comics. The 64-bit
            // product keeps large numbers from overflowing.
            const int number = int((qint64(seq) * 7919 + 104729) % 10000000);
            const QString normalized = QStringLiteral("MC%1").arg(number, 7, 10, QLatin1Char('0'));
            morCodeKey = normalized;
            // Comic 7 is written as mc160162 while its key is MC0160162; comics 27, 47 and so on
            // follow suit.
            morCode = seq % 20 == 7 ? QStringLiteral("mc%1").arg(number) : normalized;
        }

        int episodeCount;
        // Drawn even when the next test ignores it, so the single-episode comics 5, 16, 27 use up
        // this draw too. Otherwise six in ten are short, three medium and one long.
        const int bucket = rng.below(10);
        if (seq % 11 == 5)
            episodeCount = 1;
        else if (bucket < 6)
            episodeCount = rng.between(3, 15);
        else if (bucket < 9)
            episodeCount = rng.between(16, 40);
        else
            episodeCount = rng.between(41, 80);

        const qint64 createdAt = kCatalogueNowMs - qint64(rng.between(60, 720)) * kDayMs - rng.below(86400) * 1000LL;
        // One day is held back, so the last episode and its jitter stay before the catalogue's
        // today. A comic 60 days old with 10 episodes has a span of 59 days and a step of 5.9.
        const qint64 span = kCatalogueNowMs - createdAt - kDayMs;
        const qint64 step = qMax<qint64>(3600 * 1000, span / qMax(1, episodeCount));

        qint64 updatedAt = createdAt;
        for (int order = 1; order <= episodeCount; ++order) {
            int pages = layout == Layout::Strip ? rng.between(6, 30) : rng.between(14, 40);
            // Comics 1, 9, 17 and so on open with 150 to 189 pages.
            if (seq % 8 == 1 && order == 1)
                pages = 150 + rng.below(40); // long episodes exercise page paging
            // After the draws above, so the rest of the catalogue stays as it was.
            if (longStripPages > 0 && !longStripMade && layout == Layout::Strip && order == 1) {
                pages = longStripPages;
                longStripMade = true;
            }
            // The jitter is below one hour and the step at least one, so an episode never comes
            // before the previous one.
            const qint64 at = createdAt + (order - 1) * step + rng.below(3600) * 1000LL;
            const QString epTitle = rng.below(3) == 0
                ? QStringLiteral("Chapter %1").arg(order)
                : QStringLiteral("Chapter %1: %2").arg(order).arg(QLatin1String(rng.pick(kEpisodePhrases)));
            episode({episodeId(seq, order), id, order, epTitle, pages, at, at});
            updatedAt = qMax(updatedAt, at);
        }

        // Likes and bookmarks are percentages of the reads, and tolimo a percentage of the likes,
        // so totals stay in proportion. 1000 reads at 5 percent give 50 likes. Integer division
        // rounds down, so a comic with few reads can have 0.
        const qint64 reads = qint64(rng.between(1, 999)) * rng.between(1, 2000);
        const qint64 likes = reads * rng.between(1, 8) / 100;
        const qint64 bookmarks = reads * rng.between(1, 5) / 100;
        const qint64 tolimo = likes * rng.between(5, 30) / 100;

        // section() keeps the first word of a drawn author name, so "Aiko Tanabe" lends the hero
        // the name "Aiko".
        const QString description = QStringLiteral("%1 follows %2 through %3. %4")
            .arg(title, QString::fromLatin1(rng.pick(kAuthors)).section(QLatin1Char(' '), 0, 0),
                 QLatin1String(rng.pick(kPlaces)),
                 rng.below(2) ? QStringLiteral("Updated regularly.") : QStringLiteral("A story about choices."));

        // Values in a braced list are evaluated left to right, so the finished flag is drawn
        // before the creator; swapping the columns would swap the draws.
        comic({id, seq, morCode, morCodeKey, title, description, rng.below(3) == 0, reads, bookmarks, likes, tolimo,
               uploaderId(rng.below(kUploaderCount)), layout == Layout::Strip ? QStringLiteral("strip") : QStringLiteral("pages"),
               hue, createdAt, updatedAt});

        // Lists are stored as one row per entry, told apart by kind and kept in order by position.
        const auto addValues = [&](const char* kind, const QStringList& values) {
            for (int i = 0; i < values.size(); ++i)
                value({id, QLatin1String(kind), i, values[i]});
        };
        QStringList authors, teams, categories, tags, languages;
        for (int i : distinct(rng, int(std::size(kAuthors)), rng.between(1, 2)))
            authors << QLatin1String(kAuthors[i]);
        // Teams may be missing altogether, while the other four kinds have at least one entry.
        for (int i : distinct(rng, int(std::size(kTeams)), rng.between(0, 2)))
            teams << QLatin1String(kTeams[i]);
        for (int i : distinct(rng, int(std::size(kCategories)), rng.between(1, 3)))
            categories << QLatin1String(kCategories[i].title);
        for (int i : distinct(rng, int(std::size(kTags)), rng.between(2, 5)))
            tags << QLatin1String(kTags[i]);
        for (int i : distinct(rng, int(std::size(kLanguages)), rng.between(1, 2)))
            languages << QLatin1String(kLanguages[i]);
        addValues("author", authors);
        addValues("team", teams);
        addValues("category", categories);
        addValues("tag", tags);
        addValues("language", languages);

        // Activity in the ranking windows: small numbers, so that a handful of reads or
        // bookmarks visibly moves a comic; some comics have none at all.
        const int reads24 = rng.below(3) == 0 ? 0 : rng.below(4);
        // Each window contains the shorter one, so the counts are built by adding: 2 in a day, 2 +
        // 5 = 7 in a week, 7 + 10 = 17 in a month. Drawing them apart could give a day more reads
        // than its week.
        const int reads7 = reads24 + rng.below(10);
        const int reads30 = reads7 + rng.below(25);
        const int saved24 = rng.below(2) == 0 ? 0 : rng.below(3);
        const int saved7 = saved24 + rng.below(6);
        const int saved30 = saved7 + rng.below(12);
        baseline({id, reads24, reads7, reads30, saved24, saved7, saved30});
    }

    // Comments come last, once every comic and its short code exists, and from their own
    // generator so that comic N stays the same whatever --comics says.
    QList<int> codes; // short-code numbers by seq - 1; 0 when the comic has none
    // Repeats the code formula used for the comics above. The two must change together, or
    // comments would name codes that no comic has.
    for (int seq = 1; seq <= comicCount; ++seq)
        codes << (seq % 15 != 14 ? int((qint64(seq) * 7919 + 104729) % 10000000) : 0);
    for (int seq = 1; seq <= comicCount; ++seq)
        generateComments(db, seq, codes, quint64(seed));
}

} // namespace

// Padding makes ids sort as text in number order up to 9999; a larger number is written in full,
// not cut.
QString comicId(int seq)
{
    return QStringLiteral("comic-%1").arg(seq, 4, 10, QLatin1Char('0'));
}

QString episodeId(int seq, int order)
{
    return QStringLiteral("ep-%1-%2").arg(seq, 4, 10, QLatin1Char('0')).arg(order, 3, 10, QLatin1Char('0'));
}

// seq and order count from 1 but index from 0, so the first page of comic 1, episode 1 is
// pg-0001-001-001.
QString pageId(int seq, int order, int index)
{
    return QStringLiteral("pg-%1-%2-%3")
        .arg(seq, 4, 10, QLatin1Char('0'))
        .arg(order, 3, 10, QLatin1Char('0'))
        .arg(index + 1, 3, 10, QLatin1Char('0'));
}

// Sizes follow from the arguments alone, so the same page gets the same size on every call and
// none has to be stored.
PageGeometry pageGeometry(int seq, Layout layout, int order, int index, int tallPageHeight)
{
    // Pages at index 2, 12, 22 and so on of a strip's first episode take the requested height; 0
    // turns this off. It must come before the general strip case, which would return first.
    if (layout == Layout::Strip && tallPageHeight > 0 && order == 1 && index % 10 == 2)
        return {720, tallPageHeight};
    // Heights run from 1600 to 2800 in steps of 200. Comic 1, episode 1, index 0 gives 48 % 7 = 6,
    // so 2800; index 1 gives 61 % 7 = 5, so 2600.
    if (layout == Layout::Strip)
        return {720, 1600 + ((seq * 31 + order * 17 + index * 13) % 7) * 200};
    if (index % 10 == 9)
        return {1600, 1130}; // a double-page spread now and then
    return {900, 1280};
}

// True means the store holds the requested catalogue, new or from before. False comes in two
// kinds: with *error set after an exception, or with *error untouched when the store holds a
// catalogue made from other parameters.
bool seed(Store& store, int comicCount, quint32 seedValue, int longStripPages, QString* error)
{
    const QString key = catalogueKey(comicCount, seedValue, longStripPages);
    try {
        return store.transaction([&](QSqlDatabase& db) {
            const QVariant existing = sql::scalar(db, QStringLiteral("SELECT value FROM meta WHERE key = 'catalogue'"));
            if (existing.isValid())
                return existing.toString() == key;
            generate(db, comicCount, seedValue, longStripPages);
            // Written last, so an exception during generation leaves no key behind and the key
            // stands for a finished catalogue.
            sql::exec(db, QStringLiteral("INSERT INTO meta (key, value) VALUES ('catalogue', ?)"), {key});
            return true;
        });
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace catalogue
