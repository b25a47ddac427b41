#include "Morvi_Comic/App/LoopbackVnc.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QtGlobal>

#include <cstring>

// Qt's hook table, the one debugging tools use to see every QObject as it is created and
// destroyed (Qt 6: version, size, Qt version, then these two callbacks).
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace morvi::vnc {

namespace {

constexpr int kHookDataSize = 1;
constexpr int kAddObject = 3;
constexpr int kRemoveObject = 4;

QMutex g_mutex;
QList<QObject*> g_created; // every QObject created since watching began and still alive

void onAdd(QObject* object)
{
    const QMutexLocker lock(&g_mutex);
    g_created.append(object);
}

void onRemove(QObject* object)
{
    const QMutexLocker lock(&g_mutex);
    g_created.removeOne(object);
}

void stopWatching()
{
    qtHookData[kAddObject] = 0;
    qtHookData[kRemoveObject] = 0;
    const QMutexLocker lock(&g_mutex);
    g_created.clear();
}

} // namespace

bool requested(int argc, char** argv)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    }
    return platform == "vnc" || platform.startsWith("vnc:");
}

void watchForServer()
{
    // A Qt without these two entries is never watched, and keepOnLoopback() then finds nothing.
    if (qtHookData[kHookDataSize] <= quintptr(kRemoveObject))
        return;
    qtHookData[kAddObject] = reinterpret_cast<quintptr>(&onAdd);
    qtHookData[kRemoveObject] = reinterpret_cast<quintptr>(&onRemove);
}

QString keepOnLoopback(QString* error)
{
    QList<QPointer<QTcpServer>> servers;
    {
        const QMutexLocker lock(&g_mutex);
        for (QObject* object : std::as_const(g_created)) {
            if (auto* server = qobject_cast<QTcpServer*>(object))
                servers.append(server);
        }
    }
    stopWatching();

    QTcpServer* vnc = nullptr;
    for (const QPointer<QTcpServer>& server : std::as_const(servers)) {
        if (server && server->isListening()) {
            if (vnc) {
                *error = QStringLiteral("more than one listening socket; cannot tell which one is the VNC server");
                return {};
            }
            vnc = server;
        }
    }
    if (!vnc) {
        *error = QStringLiteral("the VNC server is not listening (is its port free?)");
        return {};
    }
    const quint16 port = vnc->serverPort();
    vnc->close();
    if (!vnc->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("could not listen on 127.0.0.1:%1: %2").arg(port).arg(vnc->errorString());
        return {};
    }
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace morvi::vnc
