/*
 * Stores reading positions and read-episode marks as JSON in the user defaults, under keys that
 * start with an account scope. A position goes out through save(), which encodes it under
 * progressKey(), and comes back through get(), which decodes it. The pendingUpload flag drives the
 * upload cycle: unsent() collects flagged entries and markUploaded() clears the flag once the
 * matching position is acknowledged. The static functions for unowned data work on the older keys
 * without a scope, either moving them under an account or deleting them.
 */
#include "MorviKit/Stores/ReadingProgressStore.h"

#include "MorviKit/Core/Json.h"
#include "MorviKit/Core/UtcTime.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace morvi {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr qint64 kReferenceDateUnixSeconds = 978307200;

// The keys written before positions were kept per account.
const QString kUnownedProgressPrefix = QStringLiteral("reading_progress_");
const QString kUnownedReadEpisodesPrefix = QStringLiteral("read_episodes_");

// Gives json::decodeDocument the static decode() it is used with here, so that Progress itself
// needs no knowledge of the JSON reader.
struct StoredProgress {
    ReadingProgressStore::Progress value;

    static StoredProgress decode(const json::ObjectReader& reader)
    {
        // The values are matched to Progress by position, not by name, so their order must follow
        // its members. Swapping pageIndex and totalPages would still compile. The two flags fall
        // back to false because encode() leaves them out when they are not set.
        return { {
            reader.required<QString>("comicId"),
            reader.required<QString>("episodeId"),
            reader.required<qint64>("episodeOrder"),
            reader.required<QString>("episodeTitle"),
            reader.required<qint64>("pageIndex"),
            reader.required<qint64>("totalPages"),
            reader.required<double>("timestamp"),
            reader.valueOr<bool>("pendingUpload", false),
            reader.valueOr<bool>("awaitingContext", false),
        } };
    }
};

} // namespace

double ReadingProgressStore::timestampFrom(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // Whole seconds and the fraction apart, so the microseconds survive the subtraction.
    const auto sinceUnix = duration_cast<microseconds>(time.time_since_epoch());
    // Both sides are whole microseconds, so the subtraction is exact and only the final division
    // is in floating point: 978307200250000 becomes 250000, then 0.25.
    const qint64 micros = sinceUnix.count() - kReferenceDateUnixSeconds * 1'000'000;
    return double(micros) / 1e6;
}

double ReadingProgressStore::timestampFrom(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - kReferenceDateUnixSeconds * 1000) / 1000.0;
}

QDateTime ReadingProgressStore::dateTimeFrom(double timestamp)
{
    // Rounding comes before the cast because a product such as 1499.9999 would otherwise lose a
    // millisecond. A timestamp of 1.5 gives 1500 + 978307200000 = 978307201500.
    const double msecs = std::round(timestamp * 1000.0) + double(kReferenceDateUnixSeconds) * 1000.0;
    return utcFromMSecsSinceEpoch(qint64(msecs));
}

qint64 ReadingProgressStore::epochMillisecondsFrom(double timestamp)
{
    // The fraction is cut before the offset is added, so instants before 2001 move toward 2001:
    // -0.0015 becomes -1 and gives 978307199999, where cutting after the addition would give
    // 978307199998.
    return qint64(std::trunc(timestamp * 1000.0)) + kReferenceDateUnixSeconds * 1000;
}

std::optional<QByteArray> ReadingProgressStore::encode(const Progress& progress)
{
    if (!std::isfinite(progress.timestamp))
        return std::nullopt;
    json::ObjectWriter writer;
    writer.put("comicId", progress.comicId)
        .put("episodeId", progress.episodeId)
        .put("episodeOrder", progress.episodeOrder)
        .put("episodeTitle", progress.episodeTitle)
        .put("pageIndex", progress.pageIndex)
        .put("totalPages", progress.totalPages)
        .put("timestamp", progress.timestamp);
    // Only when set, so an acknowledged entry is stored exactly as before.
    if (progress.pendingUpload)
        writer.put("pendingUpload", true);
    if (progress.awaitingContext)
        writer.put("awaitingContext", true);
    return json::toCompactBytes(writer.object());
}

std::optional<ReadingProgressStore::Progress> ReadingProgressStore::decode(const QByteArray& bytes)
{
    try {
        return json::decodeDocument<StoredProgress>(bytes).value;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

ReadingProgressStore::ReadingProgressStore(UserDefaults& defaults, QString account)
    : m_defaults(defaults)
{
    setAccount(std::move(account));
}

void ReadingProgressStore::setAccount(QString account)
{
    m_account = std::move(account);
    // Built from m_account, since the parameter has just been moved from. The prefix is cached, so
    // it has to change together with the account or progressKey() would point at the previous
    // one's entries.
    m_keyPrefix = accountScope(m_account) + kUnownedProgressPrefix;
}

// "account.<id>." with the id percent-encoded, dots included, so that no id and comic id can
// together spell another account's key.
QString ReadingProgressStore::accountScope(const QString& account)
{
    // The dot is passed as an extra character to encode because percent-encoding normally leaves
    // it alone: "a.b" gives "account.a%2Eb.".
    return QStringLiteral("account.") + QString::fromLatin1(account.toUtf8().toPercentEncoding(QByteArray(), "."))
        + QLatin1Char('.');
}

QString ReadingProgressStore::readEpisodesKey(const QString& comicId) const
{
    return accountScope(m_account) + kUnownedReadEpisodesPrefix + comicId;
}

bool ReadingProgressStore::hasUnowned(const UserDefaults& defaults)
{
    const QStringList keys = defaults.keys();
    return std::any_of(keys.cbegin(), keys.cend(), [](const QString& key) {
        // Scoped keys begin with "account.", so neither prefix matches them, and entries that
        // already have an owner are not counted.
        return key.startsWith(kUnownedProgressPrefix) || key.startsWith(kUnownedReadEpisodesPrefix);
    });
}

void ReadingProgressStore::adoptUnowned(UserDefaults& defaults, const QString& account)
{
    // Without an account the old entries stay untouched, and can still be adopted or dropped
    // later.
    if (account.isEmpty())
        return;
    const QString scope = accountScope(account);
    for (const QString& key : defaults.keys()) {
        if (!key.startsWith(kUnownedProgressPrefix) && !key.startsWith(kUnownedReadEpisodesPrefix))
            continue;
        const QString owned = scope + key;
        // An entry the account already has wins, and the old one is then just removed. The copy is
        // written before the removal, so a run stopped between the two can be repeated for the
        // same account.
        if (!defaults.value(owned)) {
            if (const std::optional<QVariant> value = defaults.value(key))
                defaults.setValue(owned, *value);
        }
        defaults.remove(key);
    }
}

void ReadingProgressStore::dropUnowned(UserDefaults& defaults)
{
    for (const QString& key : defaults.keys()) {
        if (key.startsWith(kUnownedProgressPrefix) || key.startsWith(kUnownedReadEpisodesPrefix))
            defaults.remove(key);
    }
}

void ReadingProgressStore::save(const Progress& progress)
{
    if (m_account.isEmpty())
        return;
    // When encode() gives nothing, no write happens and the entry saved earlier stays.
    if (const std::optional<QByteArray> bytes = encode(progress))
        m_defaults.setValue(progressKey(progress.comicId), *bytes);
}

bool ReadingProgressStore::saveUnlessNewer(const Progress& fromHistory, double readAt)
{
    const std::optional<Progress> stored = get(fromHistory.comicId);
    // The stored time is compared with readAt, not with the timestamp inside fromHistory. On equal
    // times the history's position replaces the stored one.
    if (stored && (stored->pendingUpload || stored->timestamp > readAt))
        return false;
    save(fromHistory);
    return true;
}

void ReadingProgressStore::markUploaded(const Progress& sent)
{
    std::optional<Progress> stored = get(sent.comicId);
    if (!stored || !stored->pendingUpload)
        return;
    // The flag is set on the copy so that the comparison depends only on the other fields, however
    // the caller left it. If page 5 was sent and page 7 has been saved since, the two differ and
    // the entry stays pending.
    Progress acknowledged = sent;
    acknowledged.pendingUpload = true;
    if (*stored != acknowledged)
        return; // a newer position is waiting for its own answer
    stored->pendingUpload = false;
    save(*stored);
}

std::optional<ReadingProgressStore::Progress> ReadingProgressStore::get(const QString& comicId) const
{
    if (m_account.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = m_defaults.data(progressKey(comicId));
    if (!bytes)
        return std::nullopt;
    return decode(*bytes); // an unreadable value stays where it is
}

QList<ReadingProgressStore::Progress> ReadingProgressStore::unsent() const
{
    QList<Progress> found;
    if (m_account.isEmpty())
        return found;
    for (const QString& key : m_defaults.keys()) {
        // The prefix includes the dot that closes the scope, so account "a" does not pick up keys
        // of account "ab", and read-episode keys of the same account are passed over too.
        if (!key.startsWith(m_keyPrefix))
            continue;
        const std::optional<QByteArray> bytes = m_defaults.data(key);
        const std::optional<Progress> progress = bytes ? decode(*bytes) : std::nullopt;
        if (progress && progress->pendingUpload)
            found.append(*progress);
    }
    return found;
}

void ReadingProgressStore::remove(const QString& comicId)
{
    if (m_account.isEmpty())
        return;
    // Only the position goes; the comic's read-episode marks are under another key and stay.
    m_defaults.remove(progressKey(comicId));
}

QSet<QString> ReadingProgressStore::readEpisodeIDs(const QString& comicId) const
{
    if (m_account.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = m_defaults.data(readEpisodesKey(comicId));
    if (!bytes)
        return {};
    try {
        const QList<QString> ids = json::decodeDocument<QList<QString>>(*bytes);
        return QSet<QString>(ids.cbegin(), ids.cend());
    } catch (const DecodingError&) {
        return {};
    }
}

bool ReadingProgressStore::isEpisodeRead(const QString& comicId, const QString& episodeId) const
{
    // Each call loads and parses the comic's whole list, so a caller checking many episodes does
    // better to take readEpisodeIDs() once.
    return readEpisodeIDs(comicId).contains(episodeId);
}

void ReadingProgressStore::markEpisodeRead(const QString& comicId, const QString& episodeId)
{
    if (m_account.isEmpty())
        return;
    // The whole list is read, extended and written back. Marking an episode twice leaves one
    // entry, and adding "b" to "a" and "c" stores ["a","b","c"].
    QSet<QString> ids = readEpisodeIDs(comicId);
    ids.insert(episodeId);
    QList<QString> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end()); // any order will do; a stable one is easier to inspect
    QJsonArray array;
    for (const QString& id : sorted)
        array.append(id);
    m_defaults.setValue(readEpisodesKey(comicId), QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace morvi
