// morvi-qml-screenshot: renders a QML file (or a type of the MorviUI module) offscreen at a window
// size and saves what the window shows as a PNG.
//
//   morvi-qml-screenshot KitGallery --size 390x2400 --dark --out gallery-dark.png
//   morvi-qml-screenshot path/to/Screen.qml --size 1024x720 --wait 800 --out screen.png

#include "MorviUI/MorviColors.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvi-qml-screenshot"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a QML file or a MorviUI type offscreen and saves a PNG."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("A .qml file, or the name of a MorviUI type."));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size, WIDTHxHEIGHT."),
                                        QStringLiteral("size"), QStringLiteral("390x844"));
    const QCommandLineOption darkOption(QStringLiteral("dark"), QStringLiteral("Dark appearance."));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("file"), QStringLiteral("screenshot.png"));
    const QCommandLineOption waitOption(QStringLiteral("wait"), QStringLiteral("Milliseconds to let it settle."),
                                        QStringLiteral("ms"), QStringLiteral("300"));
    const QCommandLineOption strictOption(QStringLiteral("strict"), QStringLiteral("Fail when QML prints a warning."));
    parser.addOptions({sizeOption, darkOption, outOption, waitOption, strictOption});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(QStringLiteral("give one .qml file or MorviUI type name (see --help)"));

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

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    const QString source = positional.first();
    static const QRegularExpression typeName(QStringLiteral("^[A-Z][A-Za-z0-9_]*$"));
    if (typeName.match(source).hasMatch() && !QFileInfo::exists(source)) {
        component.setData(QStringLiteral("import QtQuick\nimport MorviUI\n%1 {}\n").arg(source).toUtf8(),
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
