// Each kind of thing the app fetches for its views (a cover, a reader's page, an avatar, an ad's
// clip), given a plain http address: from a host elsewhere nothing is asked and the view shows its
// failure; from this machine it still comes. The hosts elsewhere are reached through an HTTP proxy
// on loopback that answers every request with a picture, so an address asked for would be seen
// there and shown (Qt sends nothing for a loopback host through a proxy).

#include "MorviUI/ImageItem.h"
#include "MorviUI/ImageLoader.h"
#include "support/FakeHttpServer.h"
#include "support/QmlTestHarness.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkProxy>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace morvi;
using namespace morvi::test;

namespace {

QByteArray pngBytes()
{
    QImage image(QSize(8, 12), QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QString kRefused = QStringLiteral("The picture's host doesn't use a secure connection.");
const char* const kElsewhere[] = { "pictures.example", "192.0.2.7", "[2001:db8::7]" };

class PlainHttpHostsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImageLoader::Options options;
        options.diskCacheDirectory = cache.path();
        images = std::make_unique<ImageLoader>(options);
        ImageLoader::setShared(images.get());
        server.setFallback({ 200, pngBytes(), { { "Content-Type", "image/png" } } });
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
    }
    void TearDown() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        ImageLoader::setShared(nullptr);
    }

    /// Requests that reached the proxy for one of the hosts elsewhere.
    qsizetype proxied() const
    {
        const QList<FakeHttpServer::Request>& all = server.requests();
        return std::count_if(all.begin(), all.end(), [](const FakeHttpServer::Request& r) {
            return std::any_of(std::begin(kElsewhere), std::end(kElsewhere),
                [&](const char* host) { return r.target.startsWith(QByteArray("http://") + host); });
        });
    }

    QTemporaryDir cache;
    FakeHttpServer server; // the proxy, and the host on this machine
    std::unique_ptr<ImageLoader> images;
};

struct Kind {
    const char* name;
    const char* qml; // %1: the address
    const char* path;
    std::function<bool(QmlTestHarness&, QQuickItem*)> failed;
    std::function<bool(QmlTestHarness&, QQuickItem*)> shown;
};

bool pictureFailed(QmlTestHarness& qml)
{
    QQuickItem* picture = qml.find(QStringLiteral("imagePicture"));
    return picture && picture->property("status").toInt() == ImageItem::Error;
}

TEST_F(PlainHttpHostsTest, OnlyThisMachineIsAskedOverPlainHttp)
{
    const Kind kinds[] = {
        { "cover", "import MorviUI\nComicCoverImage { url: \"%1\" }", "/cover.png",
            [](QmlTestHarness& qml, QQuickItem*) {
                QQuickItem* words = qml.find(QStringLiteral("coverRefusal"));
                return pictureFailed(qml) && words && words->isVisible() && words->property("text").toString() == kRefused;
            },
            [](QmlTestHarness&, QQuickItem* root) { return root->property("loaded").toBool(); } },
        { "page", "import MorviComic.Reader\nRetryingImage { source: \"%1\" }", "/page.png",
            [](QmlTestHarness& qml, QQuickItem* root) {
                return root->property("failed").toBool() && root->property("refused").toBool()
                    && qml.find(QStringLiteral("retryButton"));
            },
            [](QmlTestHarness&, QQuickItem* root) { return root->property("ready").toBool(); } },
        { "avatar", "import MorviUI\nUserAvatarView { size: 40; avatarUrl: \"%1\" }", "/avatar.png",
            [](QmlTestHarness& qml, QQuickItem*) {
                QQuickItem* placeholder = qml.find(QStringLiteral("avatarPlaceholder"));
                return placeholder && placeholder->isVisible();
            },
            [](QmlTestHarness& qml, QQuickItem*) {
                QQuickItem* picture = qml.find(QStringLiteral("avatarPicture"));
                return picture && picture->property("ready").toBool();
            } },
        // What the looping video plays from: a file kept from the address, or nothing.
        { "clip", "import QtQuick\nimport MorviUI\nItem { readonly property url file: clip.file\n"
                  "    ClipSource { id: clip; url: \"%1\" } }", "/clip.mp4",
            [](QmlTestHarness&, QQuickItem* root) { return root->property("file").toUrl().isEmpty(); },
            [](QmlTestHarness&, QQuickItem* root) { return root->property("file").toUrl().isLocalFile(); } },
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = QString::fromLatin1(kind.path);
        // Kept open while the same kind comes from this machine: by then an address elsewhere
        // that was asked for would have been answered through the proxy and shown.
        std::vector<std::unique_ptr<QmlTestHarness>> refused;
        std::vector<QQuickItem*> refusedViews;
        for (const char* elsewhere : kElsewhere) {
            SCOPED_TRACE(elsewhere);
            refused.push_back(std::make_unique<QmlTestHarness>());
            QQuickItem* view = refused.back()->load(QString::fromLatin1(kind.qml).arg(QStringLiteral("http://%1%2").arg(QString::fromLatin1(elsewhere), path)), { 120, 170 });
            ASSERT_TRUE(view);
            refused.back()->settle();
            EXPECT_TRUE(kind.failed(*refused.back(), view)) << "not shown as failed at once";
            refusedViews.push_back(view);
        }
        for (const QString& host : { QStringLiteral("127.0.0.1"), QStringLiteral("localhost") }) {
            SCOPED_TRACE(host.toStdString());
            // Another address each time, so none comes from what the loader kept.
            const QString address = QStringLiteral("http://%1:%2%3?from=%1").arg(host).arg(server.port()).arg(path);
            QmlTestHarness qml;
            QQuickItem* view = qml.load(QString::fromLatin1(kind.qml).arg(address), { 120, 170 });
            ASSERT_TRUE(view);
            EXPECT_TRUE(qml.waitFor([&] { return kind.shown(qml, view); })) << qPrintable(address);
        }
        for (size_t i = 0; i < refused.size(); ++i) {
            refused[i]->settle();
            EXPECT_TRUE(kind.failed(*refused[i], refusedViews[i])) << kElsewhere[i];
        }
        EXPECT_EQ(proxied(), 0);
    }
}

} // namespace
