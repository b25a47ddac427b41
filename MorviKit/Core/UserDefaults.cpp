/*
 * Typed reads over a virtual key-value lookup, plus two stores behind it: a plain hash, and one
 * that keeps a hash in memory and saves it through QSettings. In the persistent store, reads are
 * answered from the hash, which is filled once at construction. A change goes into the hash first
 * and then, under its escaped key, to the writer, which collects changes by key and applies them
 * to the file from its own thread. Setup, the initial read and the final write block the caller
 * until that thread has done them; ordinary changes are only queued.
 */
#include "MorviKit/Core/UserDefaults.h"

#include <QSettings>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <mutex>

namespace morvi {

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const std::optional<QVariant> v = value(key);
    // No conversion here: a stored number, bool or byte array reads as absent, not as its text
    // form.
    if (!v || v->typeId() != QMetaType::QString)
        return std::nullopt;
    return v->toString();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const std::optional<QVariant> v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QByteArray)
        return v->toByteArray();
    // Text is accepted too and given back as its UTF-8 bytes; any other type reads as absent.
    if (v->typeId() == QMetaType::QString)
        return v->toString().toUtf8();
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    const std::optional<QVariant> v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    // An ini file hands every value back as text.
    if (v->typeId() == QMetaType::QString) {
        const QString s = v->toString();
        // The match is exact, so "True" or "1" reads as absent rather than as a guess.
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    const std::optional<QVariant> v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    // The conversion also parses text, so "42" gives 42, while "abc" clears ok and reads as absent
    // instead of 0.
    const qint64 out = v->toLongLong(&ok);
    return ok ? std::optional<qint64>(out) : std::nullopt;
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    const std::optional<QVariant> v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double out = v->toDouble(&ok);
    return ok ? std::optional<double>(out) : std::nullopt;
}

/// Writes the file on its own thread, a moment after a change: a burst of changes (a position and
/// its read mark) is written together. The caller's thread hands each change over under a lock
/// held only to add it to, or take it from, the changes waiting; the file and QSettings (and the
/// process-wide lock QSettings holds while it writes) are the writer's alone.
class SettingsUserDefaults::Writer {
public:
    static constexpr std::chrono::milliseconds delay { 250 };
    using Changes = QHash<QString, std::optional<QVariant>>;

    Writer(std::function<std::unique_ptr<QSettings>()> open, WriteHook beforeWrite)
        : m_beforeWrite(std::move(beforeWrite))
    {
        m_thread.setObjectName(QStringLiteral("settings writer"));
        m_thread.start(QThread::LowPriority);
        // This must come before the blocking calls below: made to an object of the calling thread,
        // a blocking queued call would deadlock.
        m_context.moveToThread(&m_thread);
        // Blocking until this has run means m_settings and m_timer exist before readAll() or
        // change() can be called.
        QMetaObject::invokeMethod(&m_context, [this, open = std::move(open)] {
            m_settings = open();
            m_timer = std::make_unique<QTimer>();
            m_timer->setSingleShot(true);
            m_timer->setInterval(delay);
            QObject::connect(m_timer.get(), &QTimer::timeout, &m_context, [this] { write(); });
        }, Qt::BlockingQueuedConnection);
    }

    // Queued calls run in the order they were posted, so a timer start from an earlier change()
    // has run before the timer is freed here. The timer and settings go while their thread still
    // runs its event loop; only then is it told to quit.
    ~Writer()
    {
        // Whatever was changed last is written before the thread goes, so nothing is lost at quit.
        QMetaObject::invokeMethod(&m_context, [this] {
            m_timer.reset();
            write();
            m_settings.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    /// Every value the file holds (escaped keys), read on the writer's thread.
    QHash<QString, QVariant> readAll()
    {
        QHash<QString, QVariant> values;
        // Capturing the local by reference works because the caller waits here until the lambda
        // has finished.
        QMetaObject::invokeMethod(&m_context, [this, &values] {
            const QStringList keys = m_settings->allKeys();
            for (const QString& key : keys)
                values.insert(key, m_settings->value(key));
        }, Qt::BlockingQueuedConnection);
        return values;
    }

    void change(const QString& escaped, std::optional<QVariant> value)
    {
        bool first = false;
        {
            const std::lock_guard lock(m_changesMutex);
            // Only the change that finds the map empty starts the timer, and later ones don't
            // restart it. With changes at 0, 100 and 200 ms, all three are written at about 250
            // ms, so a steady stream can't keep putting the write off.
            first = m_changes.isEmpty();
            // A second change to a waiting key replaces the first, so only its latest value or
            // removal reaches the file.
            m_changes.insert(escaped, std::move(value));
        }
        // One write at a time waits; a change made before it starts goes with it.
        if (first)
            QMetaObject::invokeMethod(&m_context, [this] { m_timer->start(); }, Qt::QueuedConnection);
    }

private:
    void write()
    {
        Changes changes;
        {
            const std::lock_guard lock(m_changesMutex);
            // The swap leaves m_changes empty, so the next change() starts a new timer, and the
            // slow file work below runs without the lock.
            changes.swap(m_changes);
        }
        if (changes.isEmpty())
            return;
        if (m_beforeWrite)
            m_beforeWrite();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            if (it.value())
                m_settings->setValue(it.key(), *it.value());
            else
                m_settings->remove(it.key());
        }
        // Pushes the changes to the file now rather than whenever QSettings would next do it by
        // itself.
        m_settings->sync();
    }

    const WriteHook m_beforeWrite;
    QThread m_thread;
    QObject m_context;
    std::mutex m_changesMutex;
    Changes m_changes;
    // Made, used and freed on m_thread.
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QTimer> m_timer;
};

SettingsUserDefaults::SettingsUserDefaults()
    : m_writer(std::make_unique<Writer>([] { return std::make_unique<QSettings>(); }, WriteHook()))
{
    m_values = m_writer->readAll();
}

SettingsUserDefaults::SettingsUserDefaults(const QString& iniFilePath, WriteHook beforeWrite)
    : m_writer(std::make_unique<Writer>(
        [iniFilePath] { return std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat); }, std::move(beforeWrite)))
{
    m_values = m_writer->readAll();
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

void SettingsUserDefaults::change(const QString& escaped, std::optional<QVariant> value)
{
    m_writer->change(escaped, std::move(value));
}

QString SettingsUserDefaults::escapeKey(const QString& key)
{
    // The percent sign is escaped as well, which keeps the mapping reversible: "a/b" becomes
    // "a%2Fb", while a key that is already "a%2Fb" becomes "a%252Fb".
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        switch (c.unicode()) {
        case '%': out += QLatin1String("%25"); break;
        case '/': out += QLatin1String("%2F"); break;
        case '\\': out += QLatin1String("%5C"); break;
        default: out += c;
        }
    }
    return out;
}

QString SettingsUserDefaults::unescapeKey(const QString& escaped)
{
    QString out;
    out.reserve(escaped.size());
    // A single pass that never rescans its output: "%252F" gives "%2F", not "/". Each match skips
    // two characters here and the third through the loop's own step. Other percent sequences are
    // copied unchanged.
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QStringView rest = QStringView(escaped).mid(i);
        if (rest.startsWith(QLatin1String("%25"))) {
            out += QLatin1Char('%');
            i += 2;
        } else if (rest.startsWith(QLatin1String("%2F"))) {
            out += QLatin1Char('/');
            i += 2;
        } else if (rest.startsWith(QLatin1String("%5C"))) {
            out += QLatin1Char('\\');
            i += 2;
        } else {
            out += escaped.at(i);
        }
    }
    return out;
}

QStringList SettingsUserDefaults::keys() const
{
    QStringList out;
    out.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        out.append(unescapeKey(it.key()));
    return out;
}

std::optional<QVariant> SettingsUserDefaults::value(const QString& key) const
{
    const auto it = m_values.constFind(escapeKey(key));
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void SettingsUserDefaults::setValue(const QString& key, const QVariant& value)
{
    const QString escaped = escapeKey(key);
    m_values.insert(escaped, value);
    change(escaped, value);
}

void SettingsUserDefaults::remove(const QString& key)
{
    const QString escaped = escapeKey(key);
    m_values.remove(escaped);
    // Sent even when the hash had no such key; it also replaces a value still waiting to be
    // written.
    change(escaped, std::nullopt);
}

std::optional<QVariant> InMemoryUserDefaults::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void InMemoryUserDefaults::setValue(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
}

void InMemoryUserDefaults::remove(const QString& key)
{
    m_values.remove(key);
}

} // namespace morvi
