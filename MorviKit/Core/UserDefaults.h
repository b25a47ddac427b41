#pragma once

// The small key-value store for settings and reading positions.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace morvi {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    /// Every key held, as it was written.
    virtual QStringList keys() const = 0;

    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
};

/// Persists through QSettings. Keys are escaped so that "/" and "\" inside an id never turn into
/// settings groups (where remove() would also delete sub-keys belonging to someone else).
/// The values are read from the file once, when it is made, and held here for the thread that
/// reads and changes them: a change is seen at once, and never touches the file or QSettings on
/// that thread (QSettings holds a lock of the whole process while it writes and flushes a file,
/// which takes milliseconds, and a reader saves its place every few pages while scrolling). The
/// writer, on a thread of its own, takes the changes a moment later and writes the file; what is
/// changed last is written before the store goes. Only one store per file in a process.
class SettingsUserDefaults final : public UserDefaults {
public:
    /// Called on the writer's thread before each write of the file, with the changes taken; for
    /// tests that hold a write to see what the caller's thread does meanwhile.
    using WriteHook = std::function<void()>;

    SettingsUserDefaults(); // the application's default QSettings
    explicit SettingsUserDefaults(const QString& iniFilePath, WriteHook beforeWrite = {});
    ~SettingsUserDefaults() override;

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;

    static QString escapeKey(const QString& key);
    static QString unescapeKey(const QString& escaped);

private:
    class Writer;
    /// Hands the change of one escaped key (nullopt: removed) to the writer.
    void change(const QString& escaped, std::optional<QVariant> value);

    // Escaped key → value, as the caller's thread sees them.
    QHash<QString, QVariant> m_values;
    std::unique_ptr<Writer> m_writer;
};

/// For tests: a plain map.
class InMemoryUserDefaults final : public UserDefaults {
public:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override { return m_values.keys(); }

    const QHash<QString, QVariant>& values() const { return m_values; }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace morvi
