/*
 * Keeps the service's state in one SQLite file, with a connection for each thread that uses it. On
 * a new file open() has to come first, because it creates the tables. After that run() and
 * transaction() take the store lock, fetch the thread's connection and hand it to the caller's
 * function, which works through sql::exec() and sql::scalar(). The map from threads to connection
 * names has a lock of its own, so a thread can give up its connection without waiting for the
 * store lock. Failures surface as std::runtime_error.
 */
#include "Store.h"

#include <QSqlError>
#include <QUuid>

#include <stdexcept>

namespace {

// Run in this order by each open(). IF NOT EXISTS lets an existing file keep its data, but it also
// means that editing a column here does not change a table that already exists. No foreign keys
// are declared, so SQLite neither refuses nor removes rows whose user, comic or session is gone;
// the code that deletes must see to that.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",

    // Accounts. Uploaders of the generated catalogue have no password.
    "CREATE TABLE IF NOT EXISTS users ("
    " id TEXT PRIMARY KEY, username TEXT NOT NULL, username_key TEXT NOT NULL UNIQUE,"
    " display_name TEXT NOT NULL, bio TEXT NOT NULL DEFAULT '', avatar_path TEXT NOT NULL DEFAULT '',"
    " password_salt BLOB, password_hash BLOB, password_iterations INTEGER,"
    " created_at_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS recovery_codes ("
    " user_id TEXT NOT NULL, code_hash TEXT NOT NULL, used_at_ms INTEGER,"
    " PRIMARY KEY (user_id, code_hash))",
    // A session is one login; its refresh tokens rotate, logout revokes it.
    "CREATE TABLE IF NOT EXISTS sessions ("
    " id TEXT PRIMARY KEY, user_id TEXT NOT NULL, created_at_ms INTEGER NOT NULL, revoked_at_ms INTEGER)",
    "CREATE TABLE IF NOT EXISTS access_tokens ("
    " token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL, user_id TEXT NOT NULL, expires_at_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS refresh_tokens ("
    " token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL, user_id TEXT NOT NULL,"
    " expires_at_ms INTEGER NOT NULL, used_at_ms INTEGER)",

    // The generated catalogue.
    "CREATE TABLE IF NOT EXISTS categories ("
    " id TEXT PRIMARY KEY, title TEXT NOT NULL UNIQUE, description TEXT NOT NULL, position INTEGER NOT NULL,"
    " created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tags ("
    " id TEXT PRIMARY KEY, title TEXT NOT NULL UNIQUE, created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS comics ("
    " id TEXT PRIMARY KEY, seq INTEGER NOT NULL UNIQUE, mor_code TEXT, mor_code_key TEXT, title TEXT NOT NULL,"
    " description TEXT NOT NULL, finished INTEGER NOT NULL, total_reads INTEGER NOT NULL,"
    " total_bookmarks INTEGER NOT NULL, total_likes INTEGER NOT NULL, total_tolimo INTEGER NOT NULL,"
    " creator_id TEXT NOT NULL, layout TEXT NOT NULL, hue INTEGER NOT NULL,"
    " created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS comics_mor_code ON comics (mor_code_key)",
    "CREATE INDEX IF NOT EXISTS comics_creator ON comics (creator_id)",
    // Multi-valued comic fields, kept in the comic's own order.
    "CREATE TABLE IF NOT EXISTS comic_values ("
    " comic_id TEXT NOT NULL, kind TEXT NOT NULL, position INTEGER NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY (comic_id, kind, position))",
    "CREATE INDEX IF NOT EXISTS comic_values_lookup ON comic_values (kind, value, comic_id)",
    "CREATE TABLE IF NOT EXISTS episodes ("
    " id TEXT PRIMARY KEY, comic_id TEXT NOT NULL, ep_order INTEGER NOT NULL, title TEXT NOT NULL,"
    " pages_count INTEGER NOT NULL, created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL,"
    " UNIQUE (comic_id, ep_order))",

    // Per-user state about comics. Read by the comic detail; written by the
    // reaction, bookmark and reading-history routes.
    "CREATE TABLE IF NOT EXISTS comic_reactions ("
    " user_id TEXT NOT NULL, comic_id TEXT NOT NULL, kind TEXT NOT NULL, created_at_ms INTEGER NOT NULL,"
    " PRIMARY KEY (user_id, comic_id, kind))",
    "CREATE TABLE IF NOT EXISTS bookmark_folders ("
    " id TEXT PRIMARY KEY, user_id TEXT NOT NULL, name TEXT NOT NULL, is_default INTEGER NOT NULL,"
    " created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS bookmarks ("
    " id TEXT PRIMARY KEY, user_id TEXT NOT NULL, comic_id TEXT NOT NULL, folder_id TEXT NOT NULL,"
    " created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL, UNIQUE (user_id, comic_id))",
    "CREATE TABLE IF NOT EXISTS reading_history ("
    " user_id TEXT NOT NULL, comic_id TEXT NOT NULL, episode_id TEXT NOT NULL, episode_order INTEGER NOT NULL,"
    " episode_title TEXT NOT NULL, page_index INTEGER NOT NULL, total_pages INTEGER NOT NULL,"
    " last_read_at_ms INTEGER NOT NULL, created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL,"
    " client_ts_ms INTEGER, PRIMARY KEY (user_id, comic_id))",
    // Every change of a user's reaction to a comic or comment raises its version.
    "CREATE TABLE IF NOT EXISTS reaction_versions ("
    " user_id TEXT NOT NULL, target_kind TEXT NOT NULL, target_id TEXT NOT NULL, version INTEGER NOT NULL,"
    " PRIMARY KEY (user_id, target_kind, target_id))",

    // Rankings: activity the catalogue brings along (the same in every window's "now"), plus
    // reads counted from ingested engagement events and the bookmarks of the users.
    "CREATE TABLE IF NOT EXISTS activity_baseline ("
    " comic_id TEXT PRIMARY KEY, reads_24h INTEGER NOT NULL, reads_7d INTEGER NOT NULL, reads_30d INTEGER NOT NULL,"
    " bookmarks_24h INTEGER NOT NULL, bookmarks_7d INTEGER NOT NULL, bookmarks_30d INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS reads (comic_id TEXT NOT NULL, user_id TEXT NOT NULL, at_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS reads_by_comic ON reads (comic_id, at_ms)",
    "CREATE TABLE IF NOT EXISTS engagement_events ("
    " user_id TEXT NOT NULL, event_id TEXT NOT NULL, event_type TEXT NOT NULL, session_id TEXT NOT NULL,"
    " comic_id TEXT NOT NULL, episode_id TEXT NOT NULL, client_ts_ms INTEGER NOT NULL, received_at_ms INTEGER NOT NULL,"
    " PRIMARY KEY (user_id, event_id))",

    "CREATE TABLE IF NOT EXISTS comments ("
    " id TEXT PRIMARY KEY, target_type TEXT NOT NULL, target_id TEXT NOT NULL, user_id TEXT NOT NULL, parent_id TEXT,"
    " content TEXT NOT NULL, total_likes INTEGER NOT NULL, total_tolimo INTEGER NOT NULL,"
    " created_at_ms INTEGER NOT NULL, updated_at_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS comments_by_target ON comments (target_type, target_id, parent_id)",
    "CREATE INDEX IF NOT EXISTS comments_by_parent ON comments (parent_id)",
    "CREATE TABLE IF NOT EXISTS comment_likes ("
    " user_id TEXT NOT NULL, comment_id TEXT NOT NULL, created_at_ms INTEGER NOT NULL, PRIMARY KEY (user_id, comment_id))",

    // Uploaded avatars; each is served from available_at_ms on.
    "CREATE TABLE IF NOT EXISTS uploads ("
    " object_key TEXT PRIMARY KEY, user_id TEXT NOT NULL, path TEXT NOT NULL UNIQUE, content_type TEXT NOT NULL,"
    " available_at_ms INTEGER NOT NULL, created_at_ms INTEGER NOT NULL)",
};

} // namespace

// Qt's connection names are shared by the whole process, so the random part keeps two Store
// objects from taking each other's connections. Nothing is opened yet.
Store::Store(QString databasePath)
    : m_path(std::move(databasePath))
    , m_prefix(QStringLiteral("morvi-store-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

Store::~Store()
{
    // Only the connection of the destroying thread is closed here; the other threads have to
    // release theirs while the store still exists.
    releaseThreadConnection();
}

void Store::open()
{
    // There is no surrounding transaction, so each table is committed by itself. If a statement
    // fails, the earlier tables stay and the next open() carries on from there.
    run([this](QSqlDatabase& db) { createSchema(db); });
}

// Called by run() and transaction() with the store lock held. It finds or assigns the calling
// thread's connection name, returns the connection if it is already open, and otherwise opens and
// configures it.
QSqlDatabase Store::connection()
{
    const auto self = std::this_thread::get_id();
    QString name;
    {
        std::lock_guard lock(m_namesMutex);
        QString& slot = m_names[self];
        // operator[] inserts an empty string for a thread it does not know, so empty means that no
        // name has been given yet. The counter only grows: the third name ends in "-3", and a
        // thread that released its connection gets a new number when it returns.
        if (slot.isEmpty())
            slot = m_prefix + QStringLiteral("-") + QString::number(++m_connectionCount);
        name = slot;
    }
    // The false argument asks for a lookup without opening, since the path and options below have
    // to be set before the first open.
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid() && db.isOpen())
        return db;
    // If an earlier open failed, the name is still registered though not open; addDatabase() then
    // replaces that entry, so the thread can try again.
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    // Has to precede open() to take effect. A statement then waits up to five seconds for a lock
    // held by another connection instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw std::runtime_error("cannot open database: " + db.lastError().text().toStdString());
    // WAL is recorded in the database file, but synchronous belongs to the connection and must be
    // set on each new one. With WAL, NORMAL can lose the latest commits in a power cut but does
    // not corrupt the file.
    sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    sql::exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    return db;
}

void Store::releaseThreadConnection()
{
    QString name;
    {
        std::lock_guard lock(m_namesMutex);
        const auto it = m_names.find(std::this_thread::get_id());
        // A thread that never used the store, or has already released its connection, has nothing
        // to close, so a second call does no harm.
        if (it == m_names.end())
            return;
        name = it->second;
        // The entry has to go because thread ids may be reused: a later thread with the same id
        // must not inherit the name of a removed connection.
        m_names.erase(it);
    }
    if (name.isEmpty())
        return;
    {
        // The inner scope destroys this handle before removeDatabase(), which needs the connection
        // to be out of use. Queries the thread still holds on it must be gone by then too.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Store::begin(QSqlDatabase& db)
{
    // transaction() calls this before its try block, so a failure here triggers no rollback. A
    // nested transaction() on the same thread gets past the recursive lock but throws here, as
    // SQLite refuses a second BEGIN; a nested run() simply joins the open transaction.
    if (!db.transaction())
        throw std::runtime_error("cannot begin transaction: " + db.lastError().text().toStdString());
}

void Store::commit(QSqlDatabase& db)
{
    // Throws inside the try block of transaction(), so a failed commit is followed by a rollback.
    if (!db.commit())
        throw std::runtime_error("cannot commit: " + db.lastError().text().toStdString());
}

void Store::createSchema(QSqlDatabase& db)
{
    for (const char* statement : kSchema)
        sql::exec(db, QString::fromLatin1(statement));
}

namespace sql {

// Binds fill the placeholders in list order. The returned query stands before the first row, so
// the caller needs next() before reading a value.
QSqlQuery exec(QSqlDatabase& db, const QString& statement, const QVariantList& binds)
{
    QSqlQuery query(db);
    // Set before execution so that Qt need not cache rows already passed; in return the caller can
    // only move forward through the result.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw std::runtime_error("SQL prepare failed: " + query.lastError().text().toStdString());
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error("SQL failed: " + query.lastError().text().toStdString());
    return query;
}

QVariant scalar(QSqlDatabase& db, const QString& statement, const QVariantList& binds)
{
    QSqlQuery query = exec(db, statement, binds);
    // A NULL column gives a valid QVariant that is null, while a missing row gives an invalid one.
    // isNull() is true for both, so use isValid() to tell them apart.
    return query.next() ? query.value(0) : QVariant();
}

} // namespace sql
