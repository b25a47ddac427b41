#include "MorviKit/Core/UserDefaults.h"

#include <QEvent>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace morvi {

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const std::optional<QVariant> v = value(key);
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

namespace {

/// Holds the values for the thread that reads and changes them, and never writes the file on that
/// thread by itself: QSettings would, on the event loop's next turn after every change.
class DeferringSettings final : public QSettings {
public:
    using QSettings::QSettings;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            return true;
        return QSettings::event(event);
    }
};

} // namespace

/// Writes the file on its own thread, a moment after a change: the file is locked while it is
/// written, so a burst of changes (a position and its read mark) is done before the write starts.
/// Settings of one process on one file share their values, so a second QSettings there writes
/// what the first was told.
class SettingsUserDefaults::Writer {
public:
    static constexpr std::chrono::milliseconds delay { 250 };

    Writer(const QString& fileName, QSettings::Format format)
    {
        m_thread.setObjectName(QStringLiteral("settings writer"));
        m_thread.start(QThread::LowPriority);
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this, fileName, format] {
            m_settings = std::make_unique<QSettings>(fileName, format);
            m_timer = std::make_unique<QTimer>();
            m_timer->setSingleShot(true);
            m_timer->setInterval(delay);
            QObject::connect(m_timer.get(), &QTimer::timeout, &m_context, [this] {
                m_queued.store(false);
                m_settings->sync();
            });
        }, Qt::BlockingQueuedConnection);
    }

    ~Writer()
    {
        // Whatever was changed last is written before the thread goes, so nothing is lost at quit.
        QMetaObject::invokeMethod(&m_context, [this] {
            m_timer.reset();
            m_settings->sync();
            m_settings.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    void schedule()
    {
        // One write at a time waits; a change made before it starts goes with it.
        if (m_queued.exchange(true))
            return;
        QMetaObject::invokeMethod(&m_context, [this] { m_timer->start(); }, Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
    // Made, used and freed on m_thread.
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QTimer> m_timer;
    std::atomic<bool> m_queued { false };
};

SettingsUserDefaults::SettingsUserDefaults()
    : m_settings(std::make_unique<DeferringSettings>())
    , m_writer(std::make_unique<Writer>(m_settings->fileName(), m_settings->format()))
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString& iniFilePath)
    : m_settings(std::make_unique<DeferringSettings>(iniFilePath, QSettings::IniFormat))
    , m_writer(std::make_unique<Writer>(m_settings->fileName(), m_settings->format()))
{
}

SettingsUserDefaults::~SettingsUserDefaults()
{
    m_writer.reset();
}

void SettingsUserDefaults::scheduleWrite()
{
    m_writer->schedule();
}

QString SettingsUserDefaults::escapeKey(const QString& key)
{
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
    const QStringList stored = m_settings->allKeys();
    out.reserve(stored.size());
    for (const QString& key : stored)
        out.append(unescapeKey(key));
    return out;
}

std::optional<QVariant> SettingsUserDefaults::value(const QString& key) const
{
    const QString escaped = escapeKey(key);
    if (!m_settings->contains(escaped))
        return std::nullopt;
    return m_settings->value(escaped);
}

void SettingsUserDefaults::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(escapeKey(key), value);
    scheduleWrite();
}

void SettingsUserDefaults::remove(const QString& key)
{
    m_settings->remove(escapeKey(key));
    scheduleWrite();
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
