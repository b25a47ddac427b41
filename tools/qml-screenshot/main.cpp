// morvi-qml-screenshot: renders a QML file (or a type of the MorviUI module, or KitGallery, the
// kit's gallery, which lives with this tool) offscreen at a window size and saves what the window
// shows as a PNG. With --app it renders the app's own window (the root gate and everything under
// it) against the service named by the MORVI_* settings, keeping the session and the settings in
// memory, so no secret store is needed.
//
//   morvi-qml-screenshot KitGallery --size 390x2400 --dark --out gallery-dark.png
//   morvi-qml-screenshot path/to/Screen.qml --size 1024x720 --wait 800 --out screen.png
//   morvi-qml-screenshot --app --sign-in demo:demo-password --size 1180x820 --tab library --out split.png
//   morvi-qml-screenshot --app --sign-in demo:demo-password --push comicDetail --push-property comicId=c1 --out comic.png
//   morvi-qml-screenshot --app --sign-in demo:demo-password --profile --click logoutButton --out log-out.png
//   morvi-qml-screenshot --app --sign-in demo:demo-password --tab search --click searchField --type dragon
//       --then-click filterButton --then-click sortPicker --out sort-open.png

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "MorviUI/ImageLoader.h"
#include "MorviUI/MorviColors.h"
#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/RootViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviGalleryPlugin)
#include "MorviAreaPlugins.h"
Q_IMPORT_QML_PLUGIN(MorviComicPlugin)

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "morvi-qml-screenshot: %s\n", qPrintable(message));
    return 1;
}

int g_warnings = 0;
QtMessageHandler g_previous = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++g_warnings;
    g_previous(type, context, message);
}

// Signs in; false when the service refused or could not be reached.
QCoro::Task<bool> signIn(morvi::AuthManager& auth, QString username, QString password)
{
    try {
        co_await auth.login(username, password, true);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

struct AppOptions {
    QString signIn; // USER:PASSWORD, or empty
    QString tab;
    QString language;
    bool profile = false;
    bool dark = false;
    QString push; // a screen registered with the screen factory, pushed on the shown tab's stack
    QStringList pushProperties; // name=value
    QStringList clicks; // object names, clicked one after another once the screen has settled
    QString type; // typed after the clicks, then Return
    QStringList laterClicks; // object names clicked after the typing (e.g. what the results show)
};

// The navigation stack of the destination on screen (tabs keep one stack each; only the shown
// one is visible).
QQuickItem* visibleStack(QQuickItem* item)
{
    if (!item->isVisible())
        return nullptr;
    // The router view names each tab's stack, and the split layout's one.
    if (item->objectName().startsWith(QLatin1String("tabStack_")) || item->objectName() == QLatin1String("detailStack"))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = visibleStack(child))
            return found;
    }
    return nullptr;
}

// A property value as QML would most likely want it: whole numbers and true/false typed, a JSON
// object or array as one (e.g. the uploader page's creator), the rest text.
QJSValue pushPropertyValue(QJSEngine* engine, const QString& text)
{
    if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['))) {
        const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
        if (!json.isNull())
            return engine->toScriptValue(json.toVariant());
    }
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber)
        return QJSValue(number);
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return QJSValue(text == QLatin1String("true"));
    return QJSValue(text);
}

// The visible item of that name nearest the top of what the window shows: a sheet or dialog
// (in the overlay, the last child) before what lies under it.
QQuickItem* visibleItemNamed(QQuickItem* item, const QString& name)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    const QList<QQuickItem*> children = item->childItems();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem* found = visibleItemNamed(*child, name))
            return found;
    }
    return item->objectName() == name ? item : nullptr;
}

// Clicks the middle of the named item with a real press and release; false when none shows.
// "@X,Y" clicks that point of the window instead (what lies there has no name of its own, such as
// the margin of a page around an ad).
bool clickNamed(QQuickWindow* window, const QString& name)
{
    static const QRegularExpression pointPattern(QStringLiteral("^@(\\d{1,5}),(\\d{1,5})$"));
    QPointF point;
    if (const QRegularExpressionMatch at = pointPattern.match(name); at.hasMatch()) {
        point = QPointF(at.captured(1).toInt(), at.captured(2).toInt());
        if (!QRectF(0, 0, window->width(), window->height()).contains(point))
            return false;
    } else {
        QQuickItem* target = visibleItemNamed(window->contentItem(), name);
        if (!target)
            return false;
        point = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
    const QPointF global = window->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &release);
    return true;
}

// Types the text into whatever has the keyboard focus, then presses Return.
void typeText(QQuickWindow* window, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QGuiApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QGuiApplication::sendEvent(window, &release);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QGuiApplication::sendEvent(window, &enter);
    QKeyEvent enterUp(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QGuiApplication::sendEvent(window, &enterUp);
}

// Pushes the named screen; an error text, empty on success.
QString pushScreen(QQuickWindow* window, const AppOptions& options)
{
    QQmlEngine* engine = qmlEngine(window);
    if (!engine)
        return QStringLiteral("the window has no QML engine");
    morvi::ScreenFactory* factory = morvi::ScreenFactory::create(engine, engine);
    if (!factory->has(options.push))
        return QStringLiteral("no screen named %1 (known: %2)").arg(options.push, factory->names().join(QStringLiteral(", ")));
    QQuickItem* stack = visibleStack(window->contentItem());
    if (!stack)
        return QStringLiteral("no navigation stack on screen (signed in?)");
    QJSValue properties = engine->newObject();
    for (const QString& assignment : options.pushProperties) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return QStringLiteral("--push-property wants name=value, got %1").arg(assignment);
        properties.setProperty(assignment.left(equals), pushPropertyValue(engine, assignment.mid(equals + 1)));
    }
    // A full-window cover (a Popup, such as the reader) opens over the window instead.
    {
        QQmlComponent component(engine, factory->url(options.push));
        QObject* screen = component.beginCreate(engine->rootContext());
        if (screen) {
            // Given the same properties as a push would, so the probe itself warns about nothing.
            component.setInitialProperties(screen, properties.toVariant().toMap());
        }
        if (screen && !qobject_cast<QQuickItem*>(screen)) {
            screen->setParent(window);
            screen->setProperty("parent", QVariant::fromValue(window->contentItem()));
            component.completeCreate();
            return {};
        }
        if (screen) {
            component.completeCreate();
            screen->deleteLater();
        }
    }
    if (factory->push(engine->newQObject(stack), options.push, properties).isUndefined())
        return QStringLiteral("pushing %1 failed").arg(options.push);
    return {};
}

// Renders the app's window and saves it; the return value is the exit code.
int renderApp(QGuiApplication& app, const AppOptions& options, QSize size, int waitMs, const QString& out, bool strict)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::optional<morvi::AppConfiguration> configuration;
    try {
        configuration = morvi::AppConfiguration::load(morvi::AppConfiguration::defaultFilePath(env), env);
    } catch (const morvi::ConfigurationError& error) {
        return fail(error.message());
    }
    std::optional<morvi::AppTab> tab;
    if (!options.tab.isEmpty()) {
        tab = morvi::appTabFromRawValue(options.tab);
        if (!tab)
            return fail(QStringLiteral("--tab wants home, leaderboard, library or search"));
    }
    auto defaults = std::make_unique<morvi::InMemoryUserDefaults>();
    defaults->setValue(QStringLiteral("theme_mode"), options.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    if (!options.language.isEmpty())
        defaults->setValue(QStringLiteral("app_locale"), options.language);

    morvi::MorviComicApp::Options appOptions;
    appOptions.keychain = std::make_unique<morvi::InMemoryKeychainService>();
    appOptions.userDefaults = std::move(defaults);
    morvi::MorviComicApp shell(std::move(*configuration), std::move(appOptions));
    if (!options.signIn.isEmpty()) {
        const qsizetype colon = options.signIn.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return fail(QStringLiteral("--sign-in wants USER:PASSWORD"));
        if (!QCoro::waitFor(signIn(shell.container().authManager(), options.signIn.left(colon), options.signIn.mid(colon + 1))))
            return fail(QStringLiteral("signing in failed (is the service running, and the account there?)"));
    }
    if (!shell.load())
        return fail(shell.errorString());
    QQuickWindow* window = shell.window();
    window->resize(size);

    int result = 0;
    // Each click in turn, a moment after the last for what it opens, then any typing, then the
    // clicks after it, then the picture.
    QStringList steps = options.clicks;
    const qsizetype typeStep = options.type.isEmpty() ? -1 : steps.size();
    if (typeStep >= 0)
        steps.append(QString());
    steps.append(options.laterClicks);
    std::function<void(qsizetype)> clickNext = [&](qsizetype index) {
        if (index == typeStep) {
            typeText(window, options.type);
            QTimer::singleShot(1500, &app, [&clickNext, index] { clickNext(index + 1); });
            return;
        }
        if (index == steps.size()) {
            const QImage image = window->grabWindow();
            if (image.isNull() || !image.save(out, "PNG"))
                result = fail(QStringLiteral("could not write %1").arg(out));
            else if (strict && g_warnings > 0)
                result = fail(QStringLiteral("%1 warning(s) while rendering").arg(g_warnings));
            app.quit();
            return;
        }
        if (!clickNamed(window, steps.at(index))) {
            result = fail(QStringLiteral("nothing named %1 shows to click").arg(steps.at(index)));
            app.quit();
            return;
        }
        QTimer::singleShot(900, &app, [&clickNext, index] { clickNext(index + 1); });
    };
    QTimer::singleShot(waitMs, &app, [&] {
        if (morvi::AppRouter* router = shell.rootViewModel().router()) {
            if (tab)
                router->selectTab(*tab);
            if (options.profile)
                router->openProfile();
        }
        if (!options.push.isEmpty()) {
            const QString error = pushScreen(window, options);
            if (!error.isEmpty()) {
                result = fail(error);
                app.quit();
                return;
            }
        }
        // A moment for the selection, any sheet and a pushed screen's loading to settle.
        QTimer::singleShot(options.push.isEmpty() && !options.profile ? 600 : 1500, &app, [&] { clickNext(0); });
    });
    app.exec();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's GStreamer media backend crashes here; the ads' videos play through FFmpeg.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvi-qml-screenshot"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a QML file or a MorviUI type offscreen and saves a PNG."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("A .qml file, or the name of a MorviUI type or KitGallery."));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size, WIDTHxHEIGHT."),
                                        QStringLiteral("size"), QStringLiteral("390x844"));
    const QCommandLineOption darkOption(QStringLiteral("dark"), QStringLiteral("Dark appearance."));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("file"), QStringLiteral("screenshot.png"));
    const QCommandLineOption waitOption(QStringLiteral("wait"), QStringLiteral("Milliseconds to let it settle."),
                                        QStringLiteral("ms"), QStringLiteral("300"));
    const QCommandLineOption strictOption(QStringLiteral("strict"), QStringLiteral("Fail when QML prints a warning."));
    const QCommandLineOption appOption(QStringLiteral("app"),
        QStringLiteral("Render the app's window, with the settings from MORVI_* and a session kept in memory."));
    const QCommandLineOption signInOption(QStringLiteral("sign-in"), QStringLiteral("With --app: sign in first."),
                                          QStringLiteral("user:password"));
    const QCommandLineOption tabOption(QStringLiteral("tab"),
        QStringLiteral("With --app: home, leaderboard, library or search."), QStringLiteral("tab"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
        QStringLiteral("With --app: system, en, zh-Hans or zh-Hant."), QStringLiteral("language"));
    const QCommandLineOption profileOption(QStringLiteral("profile"), QStringLiteral("With --app: open the profile sheet."));
    const QCommandLineOption propertyOption(QStringLiteral("property"),
        QStringLiteral("Set a property of the rendered item first (repeatable), e.g. imageHost=https://127.0.0.1:8787 (with MORVI_CA_FILE naming the stand-in's authority)."),
        QStringLiteral("name=value"));
    const QCommandLineOption pushOption(QStringLiteral("push"),
        QStringLiteral("With --app: push a screen registered with the screen factory (e.g. comicDetail) on the shown tab."),
        QStringLiteral("name"));
    const QCommandLineOption pushPropertyOption(QStringLiteral("push-property"),
        QStringLiteral("With --push: a property of the pushed screen (repeatable), e.g. comicId=c1."),
        QStringLiteral("name=value"));
    const QCommandLineOption clickOption(QStringLiteral("click"),
        QStringLiteral("With --app: click the visible item of this object name once the screen has settled (repeatable, in order); @X,Y clicks that point."),
        QStringLiteral("objectName"));
    const QCommandLineOption typeOption(QStringLiteral("type"),
        QStringLiteral("With --app: after the clicks, type this text into the focused item and press Return."), QStringLiteral("text"));
    const QCommandLineOption laterClickOption(QStringLiteral("then-click"),
        QStringLiteral("With --type: click the visible item of this object name after the typing (repeatable, in order)."),
        QStringLiteral("objectName"));
    parser.addOption(propertyOption);
    parser.addOption(typeOption);
    parser.addOption(laterClickOption);
    parser.addOptions({sizeOption, darkOption, outOption, waitOption, strictOption, appOption, signInOption, tabOption,
                       languageOption, profileOption, pushOption, pushPropertyOption, clickOption});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != (parser.isSet(appOption) ? 0 : 1))
        return fail(QStringLiteral("give one .qml file, MorviUI type name or KitGallery, or --app (see --help)"));

    static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch sizeMatch = sizePattern.match(parser.value(sizeOption));
    const QSize size = sizeMatch.hasMatch() ? QSize(sizeMatch.captured(1).toInt(), sizeMatch.captured(2).toInt()) : QSize();
    if (size.isEmpty() || size.width() > 8192 || size.height() > 8192)
        return fail(QStringLiteral("--size wants WIDTHxHEIGHT, each 1 to 8192"));
    bool waitOk = false;
    const int waitMs = parser.value(waitOption).toInt(&waitOk);
    if (!waitOk || waitMs < 0 || waitMs > 600000)
        return fail(QStringLiteral("--wait wants milliseconds"));

    morvi::MorviColors::instance()->setThemeMode(parser.isSet(darkOption) ? morvi::MorviColors::ThemeMode::Dark
                                                                          : morvi::MorviColors::ThemeMode::Light);
    g_previous = qInstallMessageHandler(countingHandler);

    if (parser.isSet(appOption)) {
        AppOptions options;
        options.signIn = parser.value(signInOption);
        options.tab = parser.value(tabOption);
        options.language = parser.value(languageOption);
        options.profile = parser.isSet(profileOption);
        options.dark = parser.isSet(darkOption);
        options.push = parser.value(pushOption);
        options.pushProperties = parser.values(pushPropertyOption);
        options.clicks = parser.values(clickOption);
        options.type = parser.value(typeOption);
        options.laterClicks = parser.values(laterClickOption);
        if (!options.laterClicks.isEmpty() && options.type.isEmpty())
            return fail(QStringLiteral("--then-click follows --type; without typing, use --click"));
        return renderApp(app, options, size, waitMs, parser.value(outOption), parser.isSet(strictOption));
    }

    // Pictures from a stand-in over HTTPS (--property imageHost=https://...) are checked against
    // its authority, named as the app names it.
    if (const QString caFile = qEnvironmentVariable("MORVI_CA_FILE"); !caFile.isEmpty()) {
        QString problem;
        std::optional<morvi::TlsTrust> trust = morvi::TlsTrust::withAuthorityFile(caFile, &problem);
        if (!trust)
            return fail(QStringLiteral("MORVI_CA_FILE %1").arg(problem));
        morvi::ImageLoader::setSharedTrust(*trust);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    const QString source = positional.first();
    static const QRegularExpression typeName(QStringLiteral("^[A-Z][A-Za-z0-9_]*$"));
    if (typeName.match(source).hasMatch() && !QFileInfo::exists(source)) {
        component.setData(QStringLiteral("import QtQuick\nimport MorviUI\nimport MorviGallery\n%1 {}\n").arg(source).toUtf8(),
                          QUrl());
    } else {
        if (!QFileInfo::exists(source))
            return fail(QStringLiteral("no such file: %1").arg(source));
        component.loadUrl(QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()));
    }
    if (component.isError())
        return fail(component.errorString());

    std::unique_ptr<QObject> object(component.create());
    if (!object)
        return fail(component.errorString());
    for (const QString& assignment : parser.values(propertyOption)) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return fail(QStringLiteral("--property wants name=value, got %1").arg(assignment));
        const QByteArray name = assignment.left(equals).toUtf8();
        if (object->metaObject()->indexOfProperty(name.constData()) < 0)
            return fail(QStringLiteral("the item has no property %1").arg(QString::fromUtf8(name)));
        object->setProperty(name.constData(), assignment.mid(equals + 1));
    }

    std::unique_ptr<QQuickWindow> ownWindow;
    QQuickWindow* window = qobject_cast<QQuickWindow*>(object.get());
    if (window) {
        window->resize(size);
    } else if (auto* item = qobject_cast<QQuickItem*>(object.get())) {
        ownWindow = std::make_unique<QQuickWindow>();
        window = ownWindow.get();
        window->resize(size);
        window->setColor(morvi::MorviColors::instance()->background());
        item->setParentItem(window->contentItem());
        item->setSize(QSizeF(size));
    } else {
        return fail(QStringLiteral("the root object is neither an Item nor a Window"));
    }
    window->show();

    int result = 0;
    QTimer::singleShot(waitMs, &app, [&] {
        const QImage image = window->grabWindow();
        if (image.isNull() || !image.save(parser.value(outOption), "PNG"))
            result = fail(QStringLiteral("could not write %1").arg(parser.value(outOption)));
        else if (parser.isSet(strictOption) && g_warnings > 0)
            result = fail(QStringLiteral("%1 warning(s) while rendering").arg(g_warnings));
        app.quit();
    });
    app.exec();
    object.reset();
    ownWindow.reset();
    return result;
}
