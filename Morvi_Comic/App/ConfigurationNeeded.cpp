/*
 * Builds a QML window that reports a configuration problem, using its own settings, theme,
 * language and appearance objects instead of the container's. The constructor creates them in
 * order of dependence. load then creates the engine, gives it the appearance and the texts, and
 * judges success by whether window finds a root.
 */
#include "Morvi_Comic/App/ConfigurationNeeded.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"
#include "Morvi_Comic/App/AppAppearance.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "Morvi_Comic/App/ThemeManager.h"

#include <QDBusConnection>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace morvi {

ConfigurationNeeded::ConfigurationNeeded(QString problem, QString settingsFile, QObject* parent)
    : QObject(parent)
    , m_problem(std::move(problem))
    , m_settingsFile(std::move(settingsFile))
    , m_userDefaults(std::make_unique<SettingsUserDefaults>())
    , m_theme(std::make_unique<ThemeManager>(*m_userDefaults))
    , m_locale(std::make_unique<LocaleManager>(*m_userDefaults))
    , m_appearance(std::make_unique<AppAppearance>(*m_theme, *m_locale))
{
    m_appearance->followDesktop(QDBusConnection::sessionBus());
}

ConfigurationNeeded::~ConfigurationNeeded()
{
    // The window goes before the appearance and the language it was drawn with.
    m_engine.reset();
}

bool ConfigurationNeeded::load()
{
    QStringList environment;
    for (const QString& setting : AppConfiguration::requiredSettings())
        environment << AppConfiguration::environmentName(setting);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The appearance and the initial properties go in before load, which creates the root object;
    // properties set afterwards would not reach it.
    m_appearance->addEngine(m_engine.get());
    m_engine->setInitialProperties({ { QStringLiteral("problem"), m_problem },
        { QStringLiteral("settingsFile"), m_settingsFile },
        { QStringLiteral("environmentNames"), environment } });
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ConfigurationNeededWindow.qml")));
    // The engine's load returns nothing, so a missing root object is the sign of failure.
    return window() != nullptr;
}

QQuickWindow* ConfigurationNeeded::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    // A root that is not a window casts to null, which load also reports as false.
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
}

} // namespace morvi
