#include "Morvi_Comic/AppLaunch.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Session/SecretStoreWarmUp.h"
#include "Morvi_Comic/Account/BrandIcon.h"
#include "Morvi_Comic/App/ConfigurationNeeded.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/QuitOnSignal.h"
#include "MorviUI/TextFieldAccessible.h"

#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>

#include <cstdio>
#include <cstring>
#include <optional>

Q_IMPORT_QML_PLUGIN(MorviComicPlugin)
Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
#include "MorviAreaPlugins.h"

namespace morvi {

namespace {

void nameTheApp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Morvi"));
    QCoreApplication::setApplicationName(QStringLiteral("morvi-comic"));
}

QString settingsFile()
{
    return AppConfiguration::defaultFilePath(QProcessEnvironment::systemEnvironment());
}

/// The settings, or nothing after saying which one is wrong (and, when asked, what it said).
std::optional<AppConfiguration> loadConfiguration(const QString& file, QString* problem = nullptr)
{
    try {
        return AppConfiguration::load(file, QProcessEnvironment::systemEnvironment());
    } catch (const ConfigurationError& error) {
        // Where to mend it: the file's key or the variable that overrides it.
        std::fprintf(stderr, "morvi-comic: %s (set '%s' in %s, or %s)\n", qPrintable(error.message()),
            qPrintable(error.setting()), qPrintable(file),
            qPrintable(AppConfiguration::environmentName(error.setting())));
        if (problem)
            *problem = error.message();
        return std::nullopt;
    }
}

} // namespace

int launch(int argc, char* argv[], const std::function<void(MorviComicApp&)>& started,
    const std::function<void(QQuickWindow&)>& configurationNeeded)
{
    // The run script asks this before it starts what the app runs beside (the stand-in, a keyring,
    // a display), so that a bad setting is named before anything else has started or spoken. No
    // platform is needed for it: there may be no display yet.
    if (argc > 1 && std::strcmp(argv[1], "--check-settings") == 0) {
        nameTheApp();
        return loadConfiguration(settingsFile()) ? 0 : 2;
    }

    QGuiApplication app(argc, argv);
    // Every text field tells a screen reader what it holds (Qt Quick's own interface hides it).
    // The whole process's, so once here, before any field is made.
    TextFieldAccessible::installFactory();
    // Before anything that a stopping signal should not cut short; it outlives the shell below,
    // so the teardown runs to its end whatever stopped the loop.
    const QuitOnSignal quitOnSignal;
    // Beside the rest of start-up, once the platform's plugins are in (both load libraries, and
    // libraries load one at a time). It lets go of the store once the window has closed.
    const SecretStoreWarmUp secretStore;
    nameTheApp();
    QGuiApplication::setDesktopFileName(QLatin1String(desktopFileName));
    // Every window the app opens (the settings it asks for included) carries the app's mark.
    QGuiApplication::setWindowIcon(BrandIcon::windowIcon());

    const QString file = settingsFile();
    QString problem;
    std::optional<AppConfiguration> configuration = loadConfiguration(file, &problem);
    if (!configuration) {
        // Started from the menu, nobody sees a terminal: the window says how to point it at a service.
        ConfigurationNeeded notice(problem, file);
        if (!notice.load())
            return 2;
        if (configurationNeeded)
            configurationNeeded(*notice.window());
        app.exec();
        return 2;
    }

    MorviComicApp shell(std::move(*configuration));
    if (!shell.load()) {
        std::fprintf(stderr, "morvi-comic: %s\n", qPrintable(shell.errorString()));
        return 1;
    }

    if (started)
        started(shell);
    return app.exec();
}

} // namespace morvi
