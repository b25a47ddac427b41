#include "Morvi_Comic/App/TrackedNetworkAccessManager.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace morvi {
namespace {

// What the give-back at a pause asks before it runs: a request counts from the moment it is made
// until its reply ends, however it ends (answered, the connection dropped, the reply deleted
// unfinished by a screen that went away).
TEST(TrackedNetworkAccessManager, CountsEachRequestUntilItsReplyEndsHoweverItEnds)
{
    QTcpServer server; // accepts and says nothing until told to
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> connections;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            connections.append(socket);
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));

    TrackedNetworkAccessManager network;
    EXPECT_EQ(network.requestsInFlight(), 0);
    std::unique_ptr<QNetworkReply> answered(network.get(QNetworkRequest(url)));
    std::unique_ptr<QNetworkReply> dropped(network.get(QNetworkRequest(url)));
    std::unique_ptr<QNetworkReply> abandoned(network.get(QNetworkRequest(url)));
    EXPECT_EQ(network.requestsInFlight(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connections.size() == 3; }, 10000));

    abandoned.reset();
    EXPECT_EQ(network.requestsInFlight(), 2);

    for (QTcpSocket* socket : connections) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        if (connections.indexOf(socket) == 0) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->flush();
        } else {
            socket->close();
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->isFinished() && dropped->isFinished(); }, 10000));
    EXPECT_EQ(network.requestsInFlight(), 0);
}

} // namespace
} // namespace morvi
