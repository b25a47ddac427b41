#include "MorviKit/Core/UserDefaults.h"

#include <QSettings>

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

SettingsUserDefaults::SettingsUserDefaults()
    : m_settings(std::make_unique<QSettings>())
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString& iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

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
}

void SettingsUserDefaults::remove(const QString& key)
{
    m_settings->remove(escapeKey(key));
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
