/*
 * Keeps one list of writes per account in the user defaults; a change reads the whole list, edits
 * the copy and stores it again, so no list is cached between calls. add() appends a row, marks its
 * id as in hand and signals; remove() and dropAll() take rows out along with the files that belong
 * to them. A row with a media type has its bytes in a file named by the row's id. The queries,
 * add() and dropAll() work on the current account, while remove() goes by the account inside the
 * Kept, so an answer that arrives after a change of account still finds its row.
 */
#include "MorviKit/Stores/Outbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <utility>

namespace morvi {

namespace {

// These names are the stored format, shared by read() and write(). Rename one and lists already on
// disk lose that field; for the operation, subject or id, read() would skip the whole row.
const QString kOperation = QStringLiteral("operation");
const QString kSubject = QStringLiteral("subject");
const QString kFolderId = QStringLiteral("folderId");
const QString kText = QStringLiteral("text");
const QString kId = QStringLiteral("id");
const QString kReplyTo = QStringLiteral("replyTo");
const QString kKnown = QStringLiteral("known");
const QString kMadeAt = QStringLiteral("madeAt");
const QString kMediaType = QStringLiteral("mediaType");

} // namespace

Outbox::Outbox(UserDefaults& defaults, QString account, QObject* parent)
    : Outbox(defaults, std::move(account), QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation), parent)
{
}

// m_lastAccount is copied from the member because the parameter has been moved from by then. This
// relies on m_account being declared before m_lastAccount.
Outbox::Outbox(UserDefaults& defaults, QString account, QString dataFolder, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_dataFolder(std::move(dataFolder))
    , m_account(std::move(account))
    , m_lastAccount(m_account)
{
}

// mid(7) cuts the "outbox." prefix off the key, so a new prefix needs a new number here. Account
// "a.b" has the key "outbox.a%2Eb" and its files in "/accounts/a%2Eb/outbox/". A slash is encoded
// as well, so the account stays a single folder name.
QString Outbox::bytesPath(const QString& account, const QString& id) const
{
    // The account's folder spelt as its key is: no account id can name another's folder.
    return m_dataFolder + QStringLiteral("/accounts/") + keyOf(account).mid(7) + QStringLiteral("/outbox/") + id;
}

QString Outbox::keyOf(const QString& account)
{
    // Percent-encoded, dots included, so that no account id can spell another's key.
    return QStringLiteral("outbox.") + QString::fromLatin1(account.toUtf8().toPercentEncoding(QByteArray(), "."));
}

void Outbox::setAccount(QString account)
{
    if (account == m_account)
        return;
    // Signed out for now and back (an outage), the screens still have in hand what they had;
    // only someone else's sign-in ends it.
    if (!account.isEmpty() && account != m_lastAccount) {
        m_inHand.clear();
        m_lastAccount = account;
    }
    m_account = std::move(account);
}

QList<Outbox::Write> Outbox::read(const QString& account) const
{
    QList<Write> writes;
    if (account.isEmpty())
        return writes;
    const std::optional<QByteArray> bytes = m_defaults.data(keyOf(account));
    if (!bytes)
        return writes;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        // Filled by position, so the order must match the fields of Write; the bare {} is `known`,
        // which the loop below fills.
        Write write { object.value(kOperation).toString(), object.value(kSubject).toString(),
            object.value(kFolderId).toString(), object.value(kText).toString(), object.value(kId).toString(),
            object.value(kReplyTo).toString(), {}, object.value(kMadeAt).toString(),
            object.value(kMediaType).toString() };
        for (const QJsonValue& known : object.value(kKnown).toArray())
            write.known.append(known.toString());
        // A row that is not a write (written by something else, or damaged) is no write.
        if (write.operation.isEmpty() || write.subject.isEmpty() || write.id.isEmpty())
            continue;
        writes.append(std::move(write));
    }
    return writes;
}

void Outbox::write(const QString& account, const QList<Write>& writes)
{
    // An empty list is stored as no key at all, which read() also answers with an empty list.
    if (writes.isEmpty()) {
        m_defaults.remove(keyOf(account));
        return;
    }
    QJsonArray rows;
    for (const Write& each : writes) {
        // The three fields read() insists on are always written. The others are left out when
        // empty and come back as empty strings or an empty list.
        QJsonObject row { { kOperation, each.operation }, { kSubject, each.subject }, { kId, each.id } };
        if (!each.folderId.isEmpty())
            row.insert(kFolderId, each.folderId);
        if (!each.text.isEmpty())
            row.insert(kText, each.text);
        if (!each.replyTo.isEmpty())
            row.insert(kReplyTo, each.replyTo);
        if (!each.known.isEmpty())
            row.insert(kKnown, QJsonArray::fromStringList(each.known));
        if (!each.madeAt.isEmpty())
            row.insert(kMadeAt, each.madeAt);
        if (!each.mediaType.isEmpty())
            row.insert(kMediaType, each.mediaType);
        rows.append(row);
    }
    m_defaults.setValue(keyOf(account), QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

Outbox::Kept Outbox::add(Write write)
{
    if (m_account.isEmpty() || write.operation.isEmpty() || write.subject.isEmpty())
        return {};
    // An id already present is kept: the overload with bytes has named its file by it.
    if (write.id.isEmpty())
        write.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    write.madeAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QList<Write> writes = read(m_account);
    writes.append(write);
    // Spelt with `this->` because the parameter hides the method of the same name.
    this->write(m_account, writes);
    // Marked before the signal, so a slot that calls unattended() does not get the new write.
    m_inHand.insert(write.id);
    Q_EMIT changed(write.subject);
    return { m_account, write.id };
}

Outbox::Kept Outbox::add(Write write, const QByteArray& bytes)
{
    if (m_account.isEmpty() || write.operation.isEmpty() || write.subject.isEmpty() || write.mediaType.isEmpty())
        return {};
    // The id is chosen here so the bytes are on disk before the write names them.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // QSaveFile puts the bytes under their final name only at commit(), so a failed or short write
    // leaves no partial file there.
    QSaveFile file(bytesPath(m_account, id));
    if (!QDir().mkpath(QFileInfo(file.fileName()).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    write.id = id;
    return add(std::move(write));
}

std::optional<QByteArray> Outbox::bytesOf(const Write& write) const
{
    // The media type is what marks a write as having bytes; without one the disk is not touched.
    if (write.mediaType.isEmpty() || m_account.isEmpty())
        return std::nullopt;
    QFile file(bytesPath(m_account, write.id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void Outbox::remove(const Kept& kept)
{
    if (!kept.isValid())
        return;
    QList<Write> writes = read(kept.account);
    QString subject;
    for (qsizetype i = 0; i < writes.size(); ++i) {
        if (writes.at(i).id == kept.id) {
            const Write gone = writes.takeAt(i);
            subject = gone.subject;
            if (!gone.mediaType.isEmpty())
                QFile::remove(bytesPath(kept.account, gone.id));
            break;
        }
    }
    // The set holds ids of the current account only. The id is dropped even if its row has already
    // gone.
    if (kept.account == m_account)
        m_inHand.remove(kept.id);
    // read() returns no row without a subject, so an empty one here means the id was not found:
    // nothing is stored or signalled.
    if (subject.isEmpty())
        return;
    write(kept.account, writes);
    Q_EMIT changed(subject);
}

QList<Outbox::Write> Outbox::writes() const
{
    return read(m_account);
}

QList<Outbox::Write> Outbox::writesFor(const QString& subject) const
{
    QList<Write> found;
    for (const Write& each : read(m_account)) {
        if (each.subject == subject)
            found.append(each);
    }
    return found;
}

QList<Outbox::Write> Outbox::unattended() const
{
    QList<Write> found;
    for (const Write& each : read(m_account)) {
        if (!m_inHand.contains(each.id))
            found.append(each);
    }
    return found;
}

void Outbox::setInHand(const QString& id, bool inHand)
{
    if (inHand)
        m_inHand.insert(id);
    else
        m_inHand.remove(id);
}

void Outbox::dropAll()
{
    const QList<Write> dropped = read(m_account);
    if (m_account.isEmpty() || dropped.isEmpty())
        return;
    // The list goes before the files, so no stored row names a file that has been deleted.
    write(m_account, {});
    for (const Write& each : dropped) {
        if (!each.mediaType.isEmpty())
            QFile::remove(bytesPath(m_account, each.id));
    }
    m_inHand.clear();
    // Each subject is signalled once, after all the state has changed: three dropped writes about
    // two comics give two signals.
    QSet<QString> subjects;
    for (const Write& each : dropped)
        subjects.insert(each.subject);
    for (const QString& subject : std::as_const(subjects))
        Q_EMIT changed(subject);
}

} // namespace morvi
