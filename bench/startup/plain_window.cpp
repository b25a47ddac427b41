// The yardstick of the start-up benchmark: a plain Qt Quick Controls window with a heading, two
// fields and a button, as large as the app's window (`--size WIDTHxHEIGHT`, the size
// `morvi-comic --smoke-test` reports). Like `morvi-comic --first-screen` it prints "screen-shown"
// once its first frame with the form is on screen and quits.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSize>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QSize size(1024, 720);
    const qsizetype at = app.arguments().indexOf(QStringLiteral("--size"));
    if (at >= 0 && at + 1 < app.arguments().size()) {
        const QStringList parts = app.arguments().at(at + 1).split(u'x');
        if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    QQmlApplicationEngine engine;
    engine.setInitialProperties({ { QStringLiteral("width"), size.width() }, { QStringLiteral("height"), size.height() } });
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    visible: true
    title: "Plain"
    Column {
        anchors.centerIn: parent
        spacing: 12
        Label { text: "Sign In" }
        TextField { width: 280; placeholderText: "Username" }
        TextField { width: 280; placeholderText: "Password"; echoMode: TextInput.Password }
        Button { width: 280; text: "Sign In" }
    }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        std::fputs("screen-shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    }, Qt::QueuedConnection);
    return app.exec();
}
