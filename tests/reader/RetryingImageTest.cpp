// A pager page's picture against a scripted image host on loopback: what it asks for again by
// itself, what it says at once, and how one picture arriving wakes those that failed.

#include "MorviUI/ImageLoader.h"
#include "support/FakeHttpServer.h"
#include "support/QmlTestHarness.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace morvi;
using namespace morvi::test;

namespace {

QByteArray pngBytes()
{
    QImage image(QSize(8, 12), QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeHttpServer::Reply picture()
{
    return { 200, pngBytes(), { { "Content-Type", "image/png" } } };
}

class RetryingImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImageLoader::Options options;
        options.diskCacheDirectory = cache.path();
        images = std::make_unique<ImageLoader>(options);
        ImageLoader::setShared(images.get());
    }
    void TearDown() override { ImageLoader::setShared(nullptr); }

    QString urlOf(const QString& path) const { return host.baseUrl().resolved(QUrl(path)).toString(); }
    qsizetype requestsFor(const QString& path) const
    {
        const QList<FakeHttpServer::Request>& all = host.requests();
        return std::count_if(all.begin(), all.end(), [&](const FakeHttpServer::Request& r) { return r.target == path.toUtf8(); });
    }

    QTemporaryDir cache;
    FakeHttpServer host;
    std::unique_ptr<ImageLoader> images;
};

// Asked again, the host's own trouble or a lost connection may pass, so the page tries its
// retries before it says so; a damaged picture or a refusal would come back the same, so it is
// said at once, with no ask more. Either way the page's Retry asks anew and brings the picture.
TEST_F(RetryingImageTest, OnlyWhatAskingAgainCanMendIsAskedAgain)
{
    struct Case {
        const char* name;
        FakeHttpServer::Reply reply;
        bool damaged;
        int requests; // until the failure is said; 0: Qt's network stack may resend a lost one itself
    };
    FakeHttpServer::Reply dropped;
    dropped.dropConnection = true;
    const Case cases[] = {
        { "the host's own trouble", { 503, "busy", {} }, false, 3 },
        { "a connection lost", dropped, false, 0 },
        { "damaged bytes", { 200, "<html>not a picture</html>", { { "Content-Type", "image/png" } } }, true, 1 },
        { "refused", { 404, "gone", {} }, true, 1 },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/page%1.png").arg(index++);
        host.setFallback(c.reply);
        QmlTestHarness qml;
        QQuickItem* page = qml.load(QStringLiteral("import MorviComic.Reader\n"
                                                   "RetryingImage { maxRetries: 2; retryInterval: 1; source: \"%1\" }")
                                        .arg(urlOf(path)),
            { 200, 300 });
        ASSERT_TRUE(page);
        ASSERT_TRUE(qml.waitFor([&] { return page->property("failed").toBool(); }));
        EXPECT_EQ(page->property("damaged").toBool(), c.damaged);
        const qsizetype before = requestsFor(path);
        if (c.requests > 0) {
            EXPECT_EQ(before, c.requests);
        }
        EXPECT_EQ(page->property("retries").toInt(), c.damaged ? 0 : 2);

        host.setFallback(picture());
        QQuickItem* retry = qml.find(QStringLiteral("retryButton"));
        ASSERT_TRUE(retry);
        qml.click(retry);
        ASSERT_TRUE(qml.waitFor([&] { return page->property("ready").toBool(); }));
        EXPECT_EQ(requestsFor(path), before + 1);
    }
}

// While it tries again by itself, the page says so in words, over its shimmer; once its tries are
// spent it says it failed, with Retry, and no longer that it tries.
TEST_F(RetryingImageTest, APageTryingAgainSaysSoInWords)
{
    const QString path = QStringLiteral("/busy.png");
    host.setFallback({ 503, "busy", {} });
    QmlTestHarness qml;
    QQuickItem* page = qml.load(QStringLiteral("import MorviComic.Reader\n"
                                               "RetryingImage { maxRetries: 1; retryInterval: 600000; source: \"%1\" }")
                                    .arg(urlOf(path)),
        { 300, 400 });
    ASSERT_TRUE(page);
    QQuickItem* note = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (note = qml.find(QStringLiteral("pageRetrying"))) && note->isVisible(); }))
        << "a page trying again says nothing";
    EXPECT_FALSE(page->property("failed").toBool());
    EXPECT_FALSE(qml.find(QStringLiteral("pageErrorLoader"))->property("active").toBool());
    auto* words = note->findChild<QQuickItem*>(QStringLiteral("pageRetryingText"));
    ASSERT_TRUE(words);
    EXPECT_EQ(words->property("text").toString(), QStringLiteral("This page did not load. Trying again…"));
    EXPECT_GT(words->height(), 0);

    // The next try, sooner: it fails too, and that was the last.
    page->setProperty("retryInterval", 1);
    ASSERT_TRUE(qml.waitFor([&] { return page->property("failed").toBool(); }));
    EXPECT_FALSE(page->property("retrying").toBool());
    EXPECT_FALSE(qml.find(QStringLiteral("pageRetryingLoader"))->property("active").toBool());
    EXPECT_TRUE(qml.find(QStringLiteral("pageErrorLoader"))->property("active").toBool());
    EXPECT_EQ(requestsFor(path), 2);
}

// One page's picture arrives while another of the same picture has failed: the failed one is
// asked again and takes the picture from memory at once, inside that ask. Its own arrival then
// asks again later, never from inside the ask it answers.
TEST_F(RetryingImageTest, APictureArrivingBringsBackAFailedOneOnce)
{
    const QString path = QStringLiteral("/shared.png");
    host.setFallback({ 503, "busy", {} });
    QmlTestHarness qml;
    QQuickItem* pager = qml.load(QStringLiteral("import QtQuick\nimport MorviComic.Reader\n"
                                                "Item {\n"
                                                "    id: pager\n"
                                                "    property int askRound: 0\n"
                                                "    property var asked: null\n"
                                                "    property int asks: 0\n"
                                                "    property string second: \"\"\n"
                                                "    ReaderPictureRecovery { id: recovery\n"
                                                "        onAskAgain: (sources) => { pager.asks += 1; pager.asked = sources; pager.askRound += 1 } }\n"
                                                "    RetryingImage { id: failedPage; objectName: \"failedPage\"; width: 100; height: 100; maxRetries: 0\n"
                                                "        source: \"%1\"; askRound: pager.askRound; askedSources: pager.asked\n"
                                                "        onArrived: recovery.pictureArrived(failedPage.source); onFailedOnTheWay: recovery.pictureFailed(failedPage.source) }\n"
                                                "    RetryingImage { id: laterPage; objectName: \"laterPage\"; width: 100; height: 100\n"
                                                "        source: pager.second; askRound: pager.askRound; askedSources: pager.asked\n"
                                                "        onArrived: recovery.pictureArrived(laterPage.source); onFailedOnTheWay: recovery.pictureFailed(laterPage.source) }\n"
                                                "}")
                                     .arg(urlOf(path)),
        { 200, 100 });
    ASSERT_TRUE(pager);
    QQuickItem* failedPage = qml.find(QStringLiteral("failedPage"));
    ASSERT_TRUE(qml.waitFor([&] { return failedPage->property("failed").toBool(); }));

    host.setFallback(picture());
    pager->setProperty("second", urlOf(path));
    ASSERT_TRUE(qml.waitFor([&] { return failedPage->property("ready").toBool(); }));
    qml.settle();
    EXPECT_EQ(requestsFor(path), 2); // the failure, then the later page's; the failed page's from memory
    // The later page's arrival and the failed page's own: asked once for each turn of events.
    EXPECT_LE(pager->property("asks").toInt(), 2);
}

} // namespace
