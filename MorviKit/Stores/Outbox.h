#pragma once

// The writes a reader made that the service has not confirmed yet, kept on the device per
// account until it does: a write waiting behind another, on its way, or of unknown fate when the
// app quits is still here at the next start, and goes then (each area sends its own), once,
// after reading what the service holds. Each account's writes are one small JSON list in the
// user defaults; a list that cannot be read is an empty one. A picture a write carries is kept in
// a file of the account's own data folder instead, and goes with the write.
//
// A write a screen is handling now (sending it, or asking the service about it) is "in hand"
// for this run of the app: whoever sends what the outbox kept leaves it to that screen, so it
// is never sent by both. Nothing in hand survives a restart.
//
//     const Outbox::Kept kept = outbox.add({ QStringLiteral("likeComic"), comicId, {}, {}, {} });
//     ... the service confirmed it, or refused it, or said what it holds ...
//     outbox.remove(kept);

#include "MorviKit/Core/UserDefaults.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace morvi {

class Outbox final : public QObject {
    Q_OBJECT

public:
    struct Write {
        /// What the service is asked to do, by the endpoint's name ("likeComic", "moveBookmark").
        QString operation;
        /// What it is done to (a comic's id).
        QString subject;
        /// The folder of a bookmark made or moved, or the folder renamed or deleted.
        QString folderId;
        /// The words written: a folder's new name.
        QString text;
        /// Set by add(): the write's own id within its account.
        QString id;
        /// The comment a reply answers.
        QString replyTo = {};
        /// What the service listed already that the write's result would look like (the reader's
        /// own comments with the same words): one listed later and not among these shows it landed.
        QStringList known = {};
        /// Set by add(): when it was made, UTC, as the service writes times.
        QString madeAt = {};
        /// The media type of the bytes kept with the write (a picture); empty when none are.
        QString mediaType = {};

        bool operator==(const Write&) const = default;
    };
    /// A write kept for an account.
    struct Kept {
        QString account;
        QString id;
        bool isValid() const { return !account.isEmpty() && !id.isEmpty(); }
    };

    /// `defaults` must outlive the outbox. An empty account is nobody's: nothing is kept for it.
    /// Bytes kept with a write go under `dataFolder` (the app's data folder unless given), in a
    /// folder of their account's.
    explicit Outbox(UserDefaults& defaults, QString account = {}, QObject* parent = nullptr);
    Outbox(UserDefaults& defaults, QString account, QString dataFolder, QObject* parent = nullptr);

    const QString& account() const { return m_account; }
    /// The app's outbox follows whoever is signed in.
    void setAccount(QString account);

    /// Kept on disk at once for the account signed in now, after its earlier writes, and in hand.
    /// Nothing is kept (an invalid Kept) without an account.
    Kept add(Write write);
    /// As add(), with `bytes` (a picture) kept in a file of the account's own data folder rather
    /// than in the user defaults; nothing is kept when the file cannot be written.
    Kept add(Write write, const QByteArray& bytes);
    /// The bytes kept with a write of the current account; nothing when there are none.
    std::optional<QByteArray> bytesOf(const Write& write) const;
    /// The service has it, refused it, or settled it: it goes, whoever's account it is.
    void remove(const Kept& kept);
    /// The writes of the current account, oldest first.
    QList<Write> writes() const;
    QList<Write> writesFor(const QString& subject) const;
    /// The writes of the current account that no screen has in hand.
    QList<Write> unattended() const;
    bool isInHand(const QString& id) const { return m_inHand.contains(id); }
    /// A screen takes a kept write in hand (or gives it back): nobody else sends it meanwhile.
    void setInHand(const QString& id, bool inHand);
    /// The reader chose at sign-out to drop what the service has not heard of.
    void dropAll();

    /// The key the account's writes are kept under.
    static QString keyOf(const QString& account);

Q_SIGNALS:
    /// A write about `subject` came or went.
    void changed(const QString& subject);

private:
    QList<Write> read(const QString& account) const;
    /// Where the bytes of the account's write `id` are kept.
    QString bytesPath(const QString& account, const QString& id) const;
    void write(const QString& account, const QList<Write>& writes);

    UserDefaults& m_defaults;
    QString m_dataFolder;
    QString m_account;
    QString m_lastAccount; // the last one signed in
    QSet<QString> m_inHand;
};

} // namespace morvi
