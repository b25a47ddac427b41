// Signs the start-up benchmark's user in once, with the app's own container, the desktop's secret
// store and the app's own settings file, so that later runs of morvi-comic under the same settings
// start signed in as a reader's do: with the session in the store and the settings saying it is
// kept.
// Settings come from the environment as for morvi-comic; the account from argv: USER PASSWORD.
#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "Morvi_Comic/App/DependencyContainer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

QCoro::Task<bool> signIn(morvi::AuthManager& auth, QString username, QString password)
{
    try {
        co_await auth.login(username, password, true);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The app's names, so its settings file is the one written.
    QCoreApplication::setOrganizationName(QStringLiteral("Morvi"));
    QCoreApplication::setApplicationName(QStringLiteral("morvi-comic"));
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: bench_startup_sign_in USER PASSWORD\n", stderr);
        return 2;
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    morvi::SettingsUserDefaults defaults;
    morvi::DependencyContainer container(
        morvi::AppConfiguration::load(morvi::AppConfiguration::defaultFilePath(env), env), defaults);
    const QString username = args.at(1);
    const QString password = args.at(2);
    if (!QCoro::waitFor(signIn(container.authManager(), username, password))) {
        std::fputs("bench_startup_sign_in: signing in failed\n", stderr);
        return 1;
    }
    return 0;
}
