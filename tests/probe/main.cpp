// morvi-comic-probe: the app, started as morvi-comic starts it, that reports when start-up has got
// somewhere and quits, so a test or a benchmark can watch start-up headless.
//   --smoke-test    quits once the first frame is on screen ("window-shown", and where it is).
//   --first-screen  quits once the first frame of what the root gate decided (the account screens
//                   or the main interface) is on screen ("screen-shown"): the start-up a reader
//                   waits for.
//   --stages        with --first-screen, also reports the steps on the way as they happen:
//                   "window-made" (the window's QML is built), "first-frame", "content-decided".
// Either gives up with exit 3 after 20 s.
#include "Morvi_Comic/AppLaunch.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/RootViewModel.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

void quitOnFirstFrame(QQuickWindow* window)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [window] {
        const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
        std::fprintf(stdout, "window %dx%d+%d+%d on screen %dx%d+%d+%d\n", window->width(), window->height(),
            window->x(), window->y(), screen.width(), screen.height(), screen.x(), screen.y());
        std::fputs("window-shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    }, Qt::QueuedConnection);
}

// A frame shows the gate's content once a scene synchronisation ran after the content was decided;
// synchronisation and the swap may run on the render thread.
void quitOnFirstScreen(QQuickWindow* window, const morvi::RootViewModel* gate)
{
    static std::atomic<int> stage { 0 }; // 1: content decided, 2: synchronised with it, 3: shown
    const bool stages = QCoreApplication::arguments().contains(QStringLiteral("--stages"));
    const auto decided = [gate, stages] {
        if (gate->content() != morvi::RootViewModel::Content::Loading && stage.load() == 0) {
            stage.store(1);
            if (stages) {
                std::fputs("content-decided\n", stdout);
                std::fflush(stdout);
            }
        }
    };
    if (stages) {
        std::fputs("window-made\n", stdout);
        std::fflush(stdout);
        QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [] {
            static bool once = false;
            if (!once) {
                once = true;
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
            }
        }, Qt::QueuedConnection);
    }
    decided();
    QObject::connect(gate, &morvi::RootViewModel::contentChanged, qApp, decided);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, qApp, [] {
        int expected = 1;
        stage.compare_exchange_strong(expected, 2);
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [] {
        int expected = 2;
        if (!stage.compare_exchange_strong(expected, 3))
            return;
        QMetaObject::invokeMethod(qApp, [] {
            std::fputs("screen-shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

} // namespace

int main(int argc, char* argv[])
{
    return morvi::launch(argc, argv, [](morvi::MorviComicApp& shell) {
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.contains(QStringLiteral("--first-screen")))
            quitOnFirstScreen(shell.window(), &shell.rootViewModel());
        else if (arguments.contains(QStringLiteral("--smoke-test")))
            quitOnFirstFrame(shell.window());
        else
            return;
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(3); });
    });
}
