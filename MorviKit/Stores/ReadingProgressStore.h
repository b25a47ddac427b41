#pragma once

// Where the user stopped reading each comic, and which of its episodes were opened, kept on the
// device in the user defaults as small JSON values under per-comic keys. Nothing here reports an
// error: a value that cannot be written is skipped, one that cannot be read is no value.
//
// Every position and mark belongs to one account: the keys of one account are apart from every
// other's, so a reader who signs in after another never sees, resumes or sends what the first
// one read. A store for no account (nobody signed in) reads nothing and keeps nothing.

#include "MorviKit/Core/UserDefaults.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace morvi {

class ReadingProgressStore final {
public:
    struct Progress {
        QString comicId;
        QString episodeId;
        qint64 episodeOrder = 0;
        QString episodeTitle;
        qint64 pageIndex = 0;
        qint64 totalPages = 0;
        /// Seconds since 2001-01-01 00:00:00 UTC, with fraction: the stored dates' own number,
        /// kept as is so that a saved value loads back equal to the instant.
        double timestamp = 0;
        /// Saved while the service had not acknowledged it (its upload failed or is on its way):
        /// the device's entry is then the newer one, and it is sent again.
        bool pendingUpload = false;
        /// Kept while the reader had the episode's pages but not yet its order and title: the
        /// place is not lost, but nothing shows it or sends it until a context completes it.
        bool awaitingContext = false;

        bool operator==(const Progress&) const = default;
    };

    /// The positions of `account`; an empty account is nobody's.
    ReadingProgressStore(UserDefaults& defaults, QString account);

    const QString& account() const { return m_account; }
    /// The app's store follows whoever is signed in; a copy taken before keeps its account.
    void setAccount(QString account);
    bool hasAccount() const { return !m_account.isEmpty(); }

    void save(const Progress& progress);
    /// A position the service's history holds, as a screen that opens the reader from it hands
    /// it over (`readAt`: when the service says it was read). It replaces only an older,
    /// acknowledged entry: a pending or newer position of the device's own is the reader's latest
    /// and stays. Returns whether it was stored.
    bool saveUnlessNewer(const Progress& fromHistory, double readAt);
    /// The service acknowledged `sent`: its entry is no longer pending, unless a newer position
    /// has replaced it meanwhile.
    void markUploaded(const Progress& sent);
    std::optional<Progress> get(const QString& comicId) const;
    /// Every position of this account the service has not acknowledged, in no particular order.
    QList<Progress> unsent() const;
    void remove(const QString& comicId);

    void markEpisodeRead(const QString& comicId, const QString& episodeId);
    QSet<QString> readEpisodeIDs(const QString& comicId) const;
    bool isEpisodeRead(const QString& comicId, const QString& episodeId) const;

    /// What every progress key of this account starts with.
    QString keyPrefix() const { return m_keyPrefix; }

    /// Positions and marks written before they were kept per account ("reading_progress_<comic>",
    /// "read_episodes_<comic>"). Whose they are cannot be read from them.
    static bool hasUnowned(const UserDefaults& defaults);
    /// They become `account`'s, where that account has no entry of its own for the comic.
    static void adoptUnowned(UserDefaults& defaults, const QString& account);
    /// They go: nothing shows to whoever signs in what someone else may have read.
    static void dropUnowned(UserDefaults& defaults);

    /// Conversions between instants and the stored number (seconds since 2001-01-01 UTC).
    static double timestampFrom(std::chrono::system_clock::time_point time);
    static double timestampFrom(const QDateTime& time);
    static QDateTime dateTimeFrom(double timestamp); // to the millisecond
    /// The stored number as milliseconds since 1970, truncated toward zero.
    static qint64 epochMillisecondsFrom(double timestamp);

    /// The JSON of one position, or nothing when it cannot be written (a timestamp that is not
    /// a finite number has no JSON form).
    static std::optional<QByteArray> encode(const Progress& progress);
    static std::optional<Progress> decode(const QByteArray& bytes);

private:
    QString progressKey(const QString& comicId) const { return m_keyPrefix + comicId; }
    QString readEpisodesKey(const QString& comicId) const;
    static QString accountScope(const QString& account);

    UserDefaults& m_defaults;
    QString m_account;
    QString m_keyPrefix;
};

} // namespace morvi
