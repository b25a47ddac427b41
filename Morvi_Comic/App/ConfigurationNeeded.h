#pragma once

// The window the app opens instead of its interface when its service settings are missing or
// wrong: started from the desktop's menu, nobody reads the terminal. It says what is wrong (the
// configuration's own message, which names the setting and never its value), the settings file
// the app reads and the environment variables that override it, in the reader's language and
// appearance.

#include <QObject>
#include <QString>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace morvi {

class AppAppearance;
class LocaleManager;
class ThemeManager;
class UserDefaults;

class ConfigurationNeeded final : public QObject {
    Q_OBJECT
public:
    ConfigurationNeeded(QString problem, QString settingsFile, QObject* parent = nullptr);
    ~ConfigurationNeeded() override;

    /// Opens the window; false (with the engine's warnings printed) when it could not be built.
    bool load();
    QQuickWindow* window() const;

private:
    QString m_problem;
    QString m_settingsFile;
    std::unique_ptr<UserDefaults> m_userDefaults;
    std::unique_ptr<ThemeManager> m_theme;
    std::unique_ptr<LocaleManager> m_locale;
    std::unique_ptr<AppAppearance> m_appearance;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

} // namespace morvi
