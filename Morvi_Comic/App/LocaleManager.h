#pragma once

// The reader's choice of interface language, kept under "app_locale". "System" follows the
// desktop's own locale, also when it changes while the app runs; any other choice holds whatever
// the desktop says.

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace morvi {

class UserDefaults;

class LocaleManager final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates the one LocaleManager")
    Q_PROPERTY(AppLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QString rawValue READ rawValue NOTIFY localeChanged)

public:
    enum class AppLocale { System, En, ZhHans, ZhHant };
    Q_ENUM(AppLocale)

    static inline const QString defaultsKey = QStringLiteral("app_locale");

    static QList<AppLocale> allCases() { return { AppLocale::System, AppLocale::En, AppLocale::ZhHans, AppLocale::ZhHant }; }
    static QString rawValue(AppLocale locale);
    /// Exact, case-sensitive match of a raw value; anything else is nothing.
    static std::optional<AppLocale> fromRawValue(const QString& raw);

    /// Where the desktop's current locale comes from; tests pass their own.
    using SystemLocale = std::function<QLocale()>;

    explicit LocaleManager(UserDefaults& defaults, SystemLocale systemLocale = {}, QObject* parent = nullptr);

    AppLocale locale() const { return m_locale; }
    QString rawValue() const { return rawValue(m_locale); }
    /// Stores the raw value on every write; observers hear of it only when the choice changed.
    void setLocale(AppLocale locale);

    /// The locale the interface uses now: the desktop's for System, else the chosen language.
    QLocale effectiveLocale() const;
    QLocale systemLocale() const { return m_systemLocale(); }

    /// The string catalogue for a locale: "zh_Hant" for Chinese in traditional script, "zh_Hans"
    /// for other Chinese, "en" for every other language (English is the catalogue's own).
    static QString catalogueLanguage(const QLocale& locale);

Q_SIGNALS:
    void localeChanged();

private:
    UserDefaults& m_defaults;
    SystemLocale m_systemLocale;
    AppLocale m_locale = AppLocale::System;
};

} // namespace morvi
