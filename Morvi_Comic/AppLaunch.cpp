#include "Morvi_Comic/AppLaunch.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Session/SecretStoreWarmUp.h"
#include "Morvi_Comic/App/ConfigurationNeeded.h"
#include "Morvi_Comic/App/LoopbackVnc.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/QuitOnSignal.h"

#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>

#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(MorviComicPlugin)
Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
#include "MorviAreaPlugins.h"

namespace morvi {

int launch(int argc, char* argv[], const std::function<void(MorviComicApp&)>& started,
    const std::function<void(QQuickWindow&)>& configurationNeeded)
{
    // Without a display the run script picks Qt's VNC platform; it only draws in software.
    const bool onVnc = vnc::requested(argc, argv);
    if (onVnc && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");

    QGuiApplication app(argc, argv);
    if (onVnc)
        vnc::watchForServer();
    // Before anything that a stopping signal should not cut short; it outlives the shell below,
    // so the teardown runs to its end whatever stopped the loop.
    const QuitOnSignal quitOnSignal;
    if (onVnc) {
        // Runs right after the platform's server started listening, before it accepts anyone.
        QMetaObject::invokeMethod(&app, [] {
            QString error;
            const QString address = vnc::keepOnLoopback(&error);
            if (address.isEmpty()) {
                std::fprintf(stderr, "morvi-comic: VNC: %s\n", qPrintable(error));
                QCoreApplication::exit(4);
                return;
            }
            std::fprintf(stdout, "morvi-comic: no display; the window is on Qt's VNC platform at %s "
                "(this machine only): open it with a VNC viewer\n", qPrintable(address));
            std::fflush(stdout);
        }, Qt::QueuedConnection);
    }
    // Beside the rest of start-up, once the platform's plugins are in (both load libraries, and
    // libraries load one at a time). It lets go of the store once the window has closed.
    const SecretStoreWarmUp secretStore;
    QCoreApplication::setOrganizationName(QStringLiteral("Morvi"));
    QCoreApplication::setApplicationName(QStringLiteral("morvi-comic"));
    QGuiApplication::setDesktopFileName(QLatin1String(desktopFileName));

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::optional<AppConfiguration> configuration;
    const QString settingsFile = AppConfiguration::defaultFilePath(env);
    try {
        configuration = AppConfiguration::load(settingsFile, env);
    } catch (const ConfigurationError& error) {
        std::fprintf(stderr, "morvi-comic: %s\n", qPrintable(error.message()));
        ConfigurationNeeded notice(error.message(), settingsFile);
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
