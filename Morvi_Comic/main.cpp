#include "MorviKit/Core/AppConfiguration.h"
#include "Morvi_Comic/App/IdleMemoryRelease.h"
#include "Morvi_Comic/App/LoopbackVnc.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/RootViewModel.h"
#include "MorviUI/ImageDecoder.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(MorviComicPlugin)
Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
#include "MorviAreaPlugins.h"

#ifdef MORVI_SOAK_DRIVER
#include "bench/soak/SoakDriver.h"
#endif

int main(int argc, char* argv[])
{
    if (qEnvironmentVariable("MORVI_ALLOCATOR_TUNING") != QStringLiteral("0"))
        morvi::IdleMemoryRelease::tuneAllocator();
    // Qt's GStreamer media backend crashes on this platform; FFmpeg plays the ads' videos.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    // Without a display the run script picks Qt's VNC platform; it only draws in software.
    const bool onVnc = morvi::vnc::requested(argc, argv);
    if (onVnc) {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        morvi::vnc::watchForServer();
    }

    QGuiApplication app(argc, argv);
    if (onVnc) {
        // Runs right after the platform's server started listening, before it accepts anyone.
        QMetaObject::invokeMethod(&app, [] {
            QString error;
            const QString address = morvi::vnc::keepOnLoopback(&error);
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
    QCoreApplication::setOrganizationName(QStringLiteral("Morvi"));
    QCoreApplication::setApplicationName(QStringLiteral("morvi-comic"));
    // Qt's allocation limit is one for the whole process: set here once, large enough for the
    // largest picture the decoders let through, and never per decode.
    QImageReader::setAllocationLimit(morvi::imageAllocationLimitMegabytes);

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::optional<morvi::AppConfiguration> configuration;
    try {
        configuration = morvi::AppConfiguration::load(morvi::AppConfiguration::defaultFilePath(env), env);
    } catch (const morvi::ConfigurationError& error) {
        std::fprintf(stderr, "morvi-comic: %s\n", qPrintable(error.message()));
        return 2;
    }

    // --smoke-test: quit once the first frame is on screen, so start-up can be checked headless.
    // --first-screen: the same, once the first frame of what the root gate decided (the account
    // screens or the main interface) is on screen: the start-up a signed-in reader waits for.
    const bool smokeTest = app.arguments().contains(QStringLiteral("--smoke-test"));
    const bool firstScreen = app.arguments().contains(QStringLiteral("--first-screen"));

    morvi::MorviComicApp shell(std::move(*configuration));
    if (!shell.load()) {
        std::fprintf(stderr, "morvi-comic: %s\n", qPrintable(shell.errorString()));
        return 1;
    }

    if (smokeTest) {
        QObject::connect(shell.window(), &QQuickWindow::frameSwapped, &app, [window = shell.window()] {
            const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
            std::fprintf(stdout, "window %dx%d+%d+%d on screen %dx%d+%d+%d\n", window->width(), window->height(),
                window->x(), window->y(), screen.width(), screen.height(), screen.x(), screen.y());
            std::fputs("window-shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        }, Qt::QueuedConnection);
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    } else if (firstScreen) {
        // A frame shows the gate's content once a scene synchronisation ran after the content was
        // decided; synchronisation and the swap may run on the render thread.
        static std::atomic<int> stage { 0 }; // 1: content decided, 2: synchronised with it, 3: shown
        const morvi::RootViewModel* gate = &shell.rootViewModel();
        const auto decided = [gate] {
            if (gate->content() != morvi::RootViewModel::Content::Loading)
                stage.store(1);
        };
        decided();
        QObject::connect(gate, &morvi::RootViewModel::contentChanged, &app, decided);
        QObject::connect(shell.window(), &QQuickWindow::afterSynchronizing, &app, [] {
            int expected = 1;
            stage.compare_exchange_strong(expected, 2);
        }, Qt::DirectConnection);
        QObject::connect(shell.window(), &QQuickWindow::frameSwapped, &app, [] {
            int expected = 2;
            if (!stage.compare_exchange_strong(expected, 3))
                return;
            QMetaObject::invokeMethod(qApp, [] {
                std::fputs("screen-shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    }
#ifdef MORVI_SOAK_DRIVER
    // Bench builds only: the soak benchmark drives the window through a reader's loop.
    if (app.arguments().contains(QStringLiteral("--soak")))
        morvi::bench::startSoak(shell.window(), app.arguments());
#endif
    return app.exec();
}
