// The yardstick of the start-up benchmark: a plain Qt Quick Controls window of the app's size with
// a heading, a field and a button. Like `morvi-comic --smoke-test` it prints "window-shown" once its
// first frame is on screen and quits.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1024
    height: 720
    visible: true
    title: "Plain"
    Column {
        anchors.centerIn: parent
        spacing: 12
        Label { text: "Sign In" }
        TextField { width: 280; placeholderText: "Username" }
        Button { width: 280; text: "Continue" }
    }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        std::fputs("window-shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    }, Qt::QueuedConnection);
    return app.exec();
}
