#pragma once

// The small key-value store for settings and reading positions.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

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
/// A change is seen at once by every reader in the process; the file is written on a thread of its
/// own a moment later (the whole file, flushed to disk, takes milliseconds, and a reader saves its
/// place every few pages while scrolling), and what is left as this goes.
class SettingsUserDefaults final : public UserDefaults {
public:
    SettingsUserDefaults(); // the application's default QSettings
    explicit SettingsUserDefaults(const QString& iniFilePath);
    ~SettingsUserDefaults() override;

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;

    static QString escapeKey(const QString& key);
    static QString unescapeKey(const QString& escaped);

private:
    class Writer;
    void scheduleWrite();

    std::unique_ptr<QSettings> m_settings;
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
