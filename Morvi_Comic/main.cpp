#include "MorviKit/Core/AppConfiguration.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(MorviComicPlugin)
Q_IMPORT_QML_PLUGIN(MorviUIPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvi"));
    QCoreApplication::setApplicationName(QStringLiteral("morvi-comic"));

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    try {
        (void)morvi::AppConfiguration::load(morvi::AppConfiguration::defaultFilePath(env), env);
    } catch (const morvi::ConfigurationError& error) {
        std::fprintf(stderr, "morvi-comic: %s\n", qPrintable(error.message()));
        return 2;
    }

    // --smoke-test: quit once the first frame is on screen, so start-up can be checked headless.
    const bool smokeTest = app.arguments().contains(QStringLiteral("--smoke-test"));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    if (smokeTest) {
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window)
            return 1;
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
            std::fputs("window-shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        }, Qt::QueuedConnection);
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    }
    return app.exec();
}
