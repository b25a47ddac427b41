#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <mutex>
#include <thread>
#include <unordered_map>

// The service's SQLite database. Qt SQL connections belong to the thread that
// opened them, so every thread gets its own connection to the one file; one
// lock serialises all statements, which keeps read-modify-write sequences of
// the routes atomic without per-table locking.
class Store
{
public:
    explicit Store(QString databasePath);
    ~Store();

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens the calling thread's connection and creates missing tables.
    // Throws std::runtime_error.
    void open();

    // Runs fn(QSqlDatabase&) under the store lock with this thread's connection.
    template <class Fn>
    decltype(auto) run(Fn&& fn)
    {
        std::lock_guard lock(m_mutex);
        QSqlDatabase db = connection();
        return fn(db);
    }

    // Like run(), inside one transaction that is rolled back if fn throws.
    template <class Fn>
    decltype(auto) transaction(Fn&& fn)
    {
        std::lock_guard lock(m_mutex);
        QSqlDatabase db = connection();
        begin(db);
        try {
            if constexpr (std::is_void_v<decltype(fn(db))>) {
                fn(db);
                commit(db);
            } else {
                auto result = fn(db);
                commit(db);
                return result;
            }
        } catch (...) {
            db.rollback();
            throw;
        }
    }

    // Closes the calling thread's connection; worker threads call it on exit.
    void releaseThreadConnection();

    // Takes the store lock for good, so that no statement is running when the
    // process ends without waiting for its workers.
    void freezeForExit() { m_mutex.lock(); }

private:
    QSqlDatabase connection();
    static void begin(QSqlDatabase& db);
    static void commit(QSqlDatabase& db);
    void createSchema(QSqlDatabase& db);

    QString m_path;
    QString m_prefix;
    std::recursive_mutex m_mutex;
    std::mutex m_namesMutex;
    std::unordered_map<std::thread::id, QString> m_names;
    quint64 m_connectionCount = 0;
};

// Parameterised statements; a failure throws std::runtime_error.
namespace sql {
QSqlQuery exec(QSqlDatabase& db, const QString& statement, const QVariantList& binds = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(QSqlDatabase& db, const QString& statement, const QVariantList& binds = {});
} // namespace sql
