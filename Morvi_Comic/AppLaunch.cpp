#include "Morvi_Comic/AppLaunch.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Session/SecretStoreWarmUp.h"
#include "Morvi_Comic/Account/BrandIcon.h"
#include "Morvi_Comic/App/ConfigurationNeeded.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/QuitOnSignal.h"
#include "MorviUI/TextFieldAccessible.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>

#include <cstdio>
#include <optional>
#include <utility>

#include <sys/stat.h>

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

// Without an address and without the user's bus at $XDG_RUNTIME_DIR/bus there is no session bus,
// and the D-Bus libraries (Qt's and GLib's, under QtKeychain and the store's warm-up) would launch
// one of their own through the X display: a dbus-daemon that outlives the app, with the portals
// and the keyring daemon it starts on demand. "disabled:" is an address both refuse at once, so
// the app runs without a bus, as it would on a desktop without a secret store, and nothing it
// started stays behind.
void refuseBusAutolaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat userBus {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &userBus) == 0 && S_ISSOCK(userBus.st_mode))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

constexpr char usage[] = R"(Usage: morvi-comic [OPTIONS]

Opens the Morvi Comic window: a reader for a Morvi comic service. Without the service's settings
it opens a window that says which setting is missing and where the settings go.

Options:
  -h, --help        show this help and do nothing else
  -v, --version     show the version and do nothing else
  --check-settings  check the settings, say what is wrong with them, and stop (exit status 2
                    when one is wrong)
  Qt's own options (-platform, -style, -reverse, -qwindowgeometry, ...) are taken too.

Settings (each variable overrides the key of the same name in the settings file):
  MORVI_CONFIG                the settings file
                              (default: ~/.config/Morvi/morvi-comic/morvi.json)
  MORVI_API_BASE_URL          api_base_url: the service's REST API (https://)
  MORVI_API_KEY               api_key
  MORVI_SIGNING_KEY_HEX       signing_key_hex: the request-signing key, 128 hex digits
  MORVI_KEYCHAIN_SERVICE      keychain_service: the secret store's service name for the sign-in
  MORVI_AD_HOST               ad_host: the advertising service (https://)
  MORVI_SHARE_HOST            share_host: the web host share links point at (https://)
  MORVI_SIZE_CLASS_WIDTH      size_class_width: the window width (px) from which the split
                              layout is used (default 700)
  MORVI_CA_FILE               ca_file: one more certificate authority (PEM) to trust beside the
                              system's
)";

// Qt's own options, which the application object takes from the command line later: known here so
// that they are not refused, and left out of the help.
void addQtOptions(QCommandLineParser& parser)
{
    const char* const withValue[] = { "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
        "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name",
        "style", "stylesheet" };
    const char* const flags[] = { "reverse", "nograb", "dograb", "sync", "widgetcount" };
    for (const char* name : withValue) {
        QCommandLineOption option { QLatin1String(name), QString(), QStringLiteral("value") };
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option { QLatin1String(name) };
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform xcb), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption checkSettings(QStringLiteral("check-settings"));
    parser.addOption(checkSettings);
    addQtOptions(parser);
    if (!parser.parse(arguments)) {
        // Named as it was typed: the parser's own message leaves the dashes out.
        QString problem = parser.errorText();
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().constFirst();
            for (const QString& argument : std::as_const(arguments)) {
                QString bare = argument.section(QLatin1Char('='), 0, 0);
                while (bare.startsWith(QLatin1Char('-')))
                    bare.remove(0, 1);
                if (argument.startsWith(QLatin1Char('-')) && bare == name) {
                    problem = QStringLiteral("unknown option '%1'").arg(argument);
                    break;
                }
            }
        }
        std::fprintf(stderr, "morvi-comic: %s (morvi-comic --help lists the options)\n", qPrintable(problem));
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "morvi-comic: takes no arguments, only options, not '%s' (morvi-comic --help)\n",
            qPrintable(parser.positionalArguments().constFirst()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("morvi-comic %s\n", MORVI_VERSION_NAME);
        return 0;
    }
    // The run script asks this before it starts what the app runs beside (the stand-in, a keyring,
    // a display), so that a bad setting is named before anything else has started or spoken. No
    // platform is needed for it: there may be no display yet.
    if (parser.isSet(checkSettings)) {
        nameTheApp();
        return loadConfiguration(settingsFile()) ? 0 : 2;
    }
    return std::nullopt;
}

int launch(int argc, char* argv[], const std::function<void(MorviComicApp&)>& started,
    const std::function<void(QQuickWindow&)>& configurationNeeded)
{
    refuseBusAutolaunch();
    QGuiApplication app(argc, argv);
    // Every text field tells a screen reader what it holds (Qt Quick's own interface hides it).
    // The whole process's, so once here, before any field is made.
    TextFieldAccessible::installFactory();
    // Before anything that a stopping signal should not cut short; it outlives the shell below,
    // so the teardown runs to its end whatever stopped the loop.
    const QuitOnSignal quitOnSignal;
    // Made once the settings are known to be there (without them the app never asks the store, and
    // the store's daemon would be started for nothing), then beside the rest of start-up. It lets
    // go of the store once the window has closed.
    std::optional<SecretStoreWarmUp> secretStore;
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
    secretStore.emplace();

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
