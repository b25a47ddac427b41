// morvi-comic-probe: the app, started as morvi-comic starts it, that reports when start-up has got
// somewhere and quits, so a test or a benchmark can watch start-up headless.
//   --smoke-test    quits once the first frame is on screen ("window-shown", and where it is).
//   --shown         says so too, and runs on until it is stopped (a signal, the window closed).
//   --first-screen  quits once the first frame of what the root gate decided (the account screens
//                   or the main interface) is on screen ("screen-shown"): the start-up a reader
//                   waits for.
//   --stages        with --first-screen, also reports the steps on the way as they happen:
//                   "window-made" (the window's QML is built), "first-frame", "content-decided".
//   --sign-in USER:PASSWORD
//                   signs in on the sign-in screen as a reader does (the screen's own view model,
//                   the session kept) and quits once the main interface is decided ("signed-in"),
//                   or with exit 1 and the screen's message ("sign-in-failed: …").
// Without usable settings, --smoke-test quits once the window that asks for them is on screen
// ("configuration-window-shown"), after one line "text: …" for each text it shows.
// --first-screen and --sign-in also say what the root gate decided first ("content Main",
// "content AccountFlow"). Each gives up with exit 3 after 20 s.
#include "Morvi_Comic/Account/LoginViewModel.h"
#include "Morvi_Comic/AppLaunch.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/RootViewModel.h"

#include <QCoreApplication>
#include <QStringList>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

void reportContent(const morvi::RootViewModel* gate)
{
    const char* name = QMetaEnum::fromType<morvi::RootViewModel::Content>().valueToKey(static_cast<int>(gate->content()));
    std::fprintf(stdout, "content %s\n", name ? name : "?");
    std::fflush(stdout);
}

void reportFirstFrame(QQuickWindow* window, bool quit)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [window, quit] {
        const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
        std::fprintf(stdout, "window %dx%d+%d+%d on screen %dx%d+%d+%d\n", window->width(), window->height(),
            window->x(), window->y(), screen.width(), screen.height(), screen.x(), screen.y());
        QStringList iconSizes;
        for (const QSize& size : window->icon().availableSizes())
            iconSizes.append(QString::number(size.width()));
        std::fprintf(stdout, "window-icon %s\n", qPrintable(iconSizes.join(QLatin1Char(' '))));
        std::fputs("window-shown\n", stdout);
        std::fflush(stdout);
        if (quit)
            QCoreApplication::quit();
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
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
            reportContent(gate);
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

/// The sign-in screen's view model, once the screen is there.
morvi::LoginViewModel* findSignInScreen(QQuickItem* item)
{
    if (!item)
        return nullptr;
    if (auto* viewModel = qobject_cast<morvi::LoginViewModel*>(item->property("viewModel").value<QObject*>()))
        return viewModel;
    for (QQuickItem* child : item->childItems()) {
        if (auto* viewModel = findSignInScreen(child))
            return viewModel;
    }
    return nullptr;
}

void signInThenQuit(QQuickWindow* window, const morvi::RootViewModel* gate, const QString& account)
{
    const qsizetype colon = account.indexOf(QLatin1Char(':'));
    const QString username = account.left(colon);
    const QString password = colon < 0 ? QString() : account.mid(colon + 1);
    const auto settled = [window, gate, username, password] {
        static bool reported = false;
        static bool submitted = false;
        using Content = morvi::RootViewModel::Content;
        if (gate->content() == Content::Loading)
            return;
        if (!reported) {
            reported = true;
            reportContent(gate);
        }
        if (gate->content() == Content::Main) {
            // Signed in by the screen, or already by the session the last run kept.
            if (submitted) {
                std::fputs("signed-in\n", stdout);
                std::fflush(stdout);
            }
            QCoreApplication::quit();
            return;
        }
        if (gate->content() != Content::AccountFlow || submitted)
            return;
        // The screen is loaded by file after the gate decided: look again until it is there.
        auto* poll = new QTimer(qApp);
        poll->setInterval(50);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, window, username, password] {
            morvi::LoginViewModel* screen = findSignInScreen(window->contentItem());
            if (!screen)
                return;
            poll->deleteLater();
            QObject::connect(screen, &morvi::LoginViewModel::errorMessageChanged, qApp, [screen] {
                if (!screen->hasErrorMessage())
                    return;
                std::fprintf(stdout, "sign-in-failed: %s\n", qPrintable(screen->errorMessageText()));
                std::fflush(stdout);
                QCoreApplication::exit(1);
            });
            screen->setUsername(username);
            screen->setPassword(password);
            screen->submit();
        });
        submitted = true;
        poll->start();
    };
    QObject::connect(gate, &morvi::RootViewModel::contentChanged, qApp, settled);
    settled();
}

void printTexts(QQuickItem* item)
{
    for (QQuickItem* child : item->childItems()) {
        const QVariant text = child->property("text");
        if (text.metaType() == QMetaType::fromType<QString>() && child->isVisible() && !text.toString().isEmpty())
            std::fprintf(stdout, "text: %s\n", qPrintable(text.toString()));
        printTexts(child);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    return morvi::launch(argc, argv, [](morvi::MorviComicApp& shell) {
        const QStringList arguments = QCoreApplication::arguments();
        const qsizetype signIn = arguments.indexOf(QStringLiteral("--sign-in"));
        if (signIn > 0 && signIn + 1 < arguments.size())
            signInThenQuit(shell.window(), &shell.rootViewModel(), arguments.at(signIn + 1));
        else if (arguments.contains(QStringLiteral("--first-screen")))
            quitOnFirstScreen(shell.window(), &shell.rootViewModel());
        else if (arguments.contains(QStringLiteral("--smoke-test")))
            reportFirstFrame(shell.window(), true);
        else if (arguments.contains(QStringLiteral("--shown")))
            return reportFirstFrame(shell.window(), false);
        else
            return;
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(3); });
    }, [](QQuickWindow& window) {
        if (!QCoreApplication::arguments().contains(QStringLiteral("--smoke-test")))
            return;
        QObject::connect(&window, &QQuickWindow::frameSwapped, qApp, [&window] {
            printTexts(window.contentItem());
            std::fputs("configuration-window-shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(3); });
    });
}
