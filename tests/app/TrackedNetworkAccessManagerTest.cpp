#include "Morvi_Comic/App/TrackedNetworkAccessManager.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace morvi {
namespace {

// What the give-back at a pause asks before it runs: a request counts from the moment it is made
// until its reply ends, however it ends (answered, aborted, deleted unfinished by a screen that
// went away).
TEST(TrackedNetworkAccessManager, CountsEachRequestUntilItsReplyEndsHoweverItEnds)
{
    QTcpServer server; // says nothing until told to answer
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool answer = false;
    QList<QTcpSocket*> connections;
    const auto respond = [&] {
        for (QTcpSocket* socket : connections) {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() > 0) {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            }
        }
    };
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connections.append(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, [&] {
                if (answer)
                    respond();
            });
        }
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));

    TrackedNetworkAccessManager network;
    EXPECT_EQ(network.requestsInFlight(), 0);
    std::unique_ptr<QNetworkReply> answered(network.get(QNetworkRequest(url)));
    std::unique_ptr<QNetworkReply> aborted(network.get(QNetworkRequest(url)));
    std::unique_ptr<QNetworkReply> abandoned(network.get(QNetworkRequest(url)));
    EXPECT_EQ(network.requestsInFlight(), 3);
    // Each request has reached the server, which holds it unread: sent, not answered.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::count_if(connections.cbegin(), connections.cend(), [](QTcpSocket* socket) {
            return socket->bytesAvailable() > 0;
        }) == 3;
    }, 10000));
    EXPECT_EQ(network.requestsInFlight(), 3) << "unanswered requests are still on their way";

    abandoned.reset();
    EXPECT_EQ(network.requestsInFlight(), 2);
    aborted->abort();
    EXPECT_EQ(network.requestsInFlight(), 1);

    answer = true;
    respond();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->isFinished(); }, 10000));
    EXPECT_EQ(answered->readAll(), QByteArray("ok"));
    EXPECT_EQ(network.requestsInFlight(), 0);
}

// A reply that has ended but is not yet deleted (its owner deletes it later, or the process quits
// first) is deleted by the manager's own destruction: by then the manager must no longer take
// note of it. It once did, on its already destroyed set, and a quit just after the main interface
// showed crashed now and then.
TEST(TrackedNetworkAccessManager, IsDestroyedCleanlyWithEndedRepliesStillAlive)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            });
        }
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    for (int round = 0; round < 20; ++round) {
        auto network = std::make_unique<TrackedNetworkAccessManager>();
        QList<QNetworkReply*> replies;
        for (int i = 0; i < 20; ++i)
            replies.append(network->get(QNetworkRequest(url)));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply* reply) { return reply->isFinished(); });
        }, 10000));
        EXPECT_EQ(network->requestsInFlight(), 0);
        network.reset(); // deletes the ended replies, its children
    }
}

} // namespace
} // namespace morvi
