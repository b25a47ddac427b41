/*
 * Checks which picture an avatar shows and how it is drawn. A table test calls the choice function
 * directly with preview bytes and an address; the fixture tests then load the QML avatar in a
 * window and compare its reported kind, its geometry and its pixels. Each fixture test runs with a
 * shared image loader of its own, which is put in place before any QML is loaded.
 */
#include "MorviUI/AvatarSource.h"
#include "MorviUI/ImageLoader.h"
#include "support/QmlTestHarness.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using morvi::AvatarSource;
using morvi::test::QmlTestHarness;

namespace {

QByteArray encoded(QSize size, QColor color, const char* format)
{
    // The format has no alpha channel, so the same image can be written as PNG or JPEG.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first so that it outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(AvatarSourceTest, PicksDecodablePreviewThenWebAddressThenPlaceholder)
{
    struct Case {
        const char* name;
        QByteArray preview;
        QString url;
        AvatarSource::Kind expected;
    };
    const QByteArray png = encoded({ 8, 8 }, Qt::red, "png");
    const QByteArray jpeg = encoded({ 8, 8 }, Qt::red, "jpeg");
    const QString web = QStringLiteral("https://cdn.example.com/a.png");
    // A preview that decodes wins whatever the address is. Otherwise https with a host is
    // accepted, and plain http only for this machine. The PNG cut in half still begins with a
    // valid signature, so looking at the first bytes alone would wrongly choose Preview for it.
    const Case cases[] = {
        { "png preview wins over the address", png, web, AvatarSource::Preview },
        { "jpeg preview without an address", jpeg, QString(), AvatarSource::Preview },
        { "bytes that are not a picture fall through", QByteArray("not an image"), web, AvatarSource::Remote },
        { "a picture cut short falls through", png.left(png.size() / 2), web, AvatarSource::Remote },
        { "undecodable bytes and no address", QByteArray("junk"), QString(), AvatarSource::Placeholder },
        { "plain http on this machine", {}, QStringLiteral("http://127.0.0.1:9/a.png"), AvatarSource::Remote },
        { "plain http elsewhere", {}, QStringLiteral("http://cdn.example.com/a.png"), AvatarSource::Placeholder },
        { "empty address", {}, QString(), AvatarSource::Placeholder },
        { "address that does not parse", {}, QStringLiteral("http://exa mple.com/a.png"), AvatarSource::Placeholder },
        { "no host", {}, QStringLiteral("https:///a.png"), AvatarSource::Placeholder },
        { "not a web address", {}, QStringLiteral("file:///home/me/a.png"), AvatarSource::Placeholder },
        { "relative address", {}, QStringLiteral("avatars/a.png"), AvatarSource::Placeholder },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AvatarSource::choose(c.preview, c.url), c.expected);
    }
}

// Members are destroyed in reverse order: the QML scene goes first, then the loader, then the
// cache directory. Keep that order when adding fields.
class UserAvatarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        morvi::ImageLoader::Options options;
        // A fresh temporary directory for each test keeps pictures cached by an earlier run from
        // changing the result.
        options.diskCacheDirectory = m_cacheDir.path();
        m_loader = std::make_unique<morvi::ImageLoader>(options);
        // The shared pointer is a raw one; the fixture keeps ownership, so TearDown has to clear
        // it before m_loader is destroyed.
        morvi::ImageLoader::setShared(m_loader.get());
    }
    void TearDown() override { morvi::ImageLoader::setShared(nullptr); }

    QQuickItem* loadAvatar(const QVariantMap& properties)
    {
        // In a container: the avatar's size is its own, not the window's.
        QQuickItem* root = m_qml.load(QStringLiteral(R"(
import QtQuick
import MorviUI
Item {
    property alias avatar: avatar
    property var avatarUrl
    property var previewData
    property real avatarSize: 36
    UserAvatarView {
        id: avatar
        objectName: "avatar"
        avatarUrl: parent.avatarUrl
        previewData: parent.previewData
        size: parent.avatarSize
    }
}
)"),
                                      { 200, 200 }, properties);
        // ASSERT_NE cannot be used in a function that returns a value, so callers check the
        // returned avatar themselves.
        EXPECT_NE(root, nullptr);
        return m_qml.find(QStringLiteral("avatar"));
    }

    QTemporaryDir m_cacheDir;
    std::unique_ptr<morvi::ImageLoader> m_loader;
    QmlTestHarness m_qml;
};

TEST_F(UserAvatarViewTest, NoPictureShowsTheInsetSymbolInExactlyTheSize)
{
    // These reach QML as undefined, null, an empty string and text with no scheme or host.
    for (const QVariant& url : { QVariant(), QVariant::fromValue(nullptr), QVariant(QString()),
                                 QVariant(QStringLiteral("not a url")) }) {
        SCOPED_TRACE(url.toString().toStdString());
        QQuickItem* avatar = loadAvatar({ { QStringLiteral("avatarUrl"), url } });
        ASSERT_NE(avatar, nullptr);
        m_qml.settle();
        EXPECT_EQ(avatar->property("sourceKind").toInt(), AvatarSource::Placeholder);
        EXPECT_EQ(QmlTestHarness::sceneRect(avatar), QRectF(0, 0, 36, 36));
        QQuickItem* symbol = m_qml.find(QStringLiteral("avatarPlaceholder"));
        EXPECT_TRUE(symbol->isVisible());
        // The inset is 8% of the size: 36 * 0.08 = 2.88 on each side, leaving a symbol 30.24 wide.
        EXPECT_EQ(QmlTestHarness::sceneRect(symbol), QRectF(2.88, 2.88, 36 - 2 * 2.88, 36 - 2 * 2.88));
    }
}

TEST_F(UserAvatarViewTest, PreviewIsCroppedToACircleAndFallsBackWhenCleared)
{
    // A wide picture: letterboxing would leave the top of the circle empty.
    QQuickItem* avatar = loadAvatar({ { QStringLiteral("previewData"), encoded({ 90, 30 }, Qt::red, "png") },
                                      { QStringLiteral("avatarUrl"), QStringLiteral("https://cdn.example.com/a.png") },
                                      { QStringLiteral("avatarSize"), 40 } });
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->property("sourceKind").toInt(), AvatarSource::Preview);
    QQuickItem* picture = m_qml.find(QStringLiteral("avatarPicture"));
    // The picture may not be ready when load returns, so wait for it before grabbing pixels.
    ASSERT_TRUE(m_qml.waitFor([&] { return picture->property("ready").toBool(); }));
    m_qml.settle();
    EXPECT_FALSE(m_qml.find(QStringLiteral("avatarPlaceholder"))->isVisible());
    EXPECT_EQ(QmlTestHarness::sceneRect(avatar), QRectF(0, 0, 40, 40));

    const QImage frame = m_qml.grab();
    const qreal dpr = frame.devicePixelRatio();
    // Takes logical coordinates and scales them to the frame's device pixels, so the checks hold
    // on a high-density screen.
    auto at = [&](qreal x, qreal y) { return frame.pixelColor(QPointF(x * dpr, y * dpr).toPoint()); };
    EXPECT_EQ(at(20, 20), QColor(Qt::red));
    // Fitted whole, 90x30 would become 40x13.3 and cover only y 13.3 to 26.7. The point (20, 3) is
    // 17 from the centre, inside the radius of 20, while (1, 1) is about 26.9 away.
    EXPECT_EQ(at(20, 3), QColor(Qt::red)) << "filled, not letterboxed";
    EXPECT_NE(at(1, 1), QColor(Qt::red)) << "corners are outside the circle";
    EXPECT_NE(at(39, 39), QColor(Qt::red));

    // Both are cleared, through the container's bindings, because the https address left alone
    // would give Remote.
    m_qml.rootObject()->setProperty("previewData", QVariant());
    m_qml.rootObject()->setProperty("avatarUrl", QVariant());
    m_qml.settle();
    EXPECT_EQ(avatar->property("sourceKind").toInt(), AvatarSource::Placeholder);
    EXPECT_TRUE(m_qml.find(QStringLiteral("avatarPlaceholder"))->isVisible());
}

TEST_F(UserAvatarViewTest, AWebAddressLoadsWithoutTheCache)
{
    QQuickItem* avatar = loadAvatar({ { QStringLiteral("previewData"), QByteArray("not an image") },
                                      { QStringLiteral("avatarUrl"), QStringLiteral("http://127.0.0.1:1/a.png") } });
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->property("sourceKind").toInt(), AvatarSource::Remote);
    QQuickItem* picture = m_qml.find(QStringLiteral("avatarPicture"));
    EXPECT_FALSE(picture->property("cached").toBool());
    EXPECT_EQ(picture->property("source").toString(), QStringLiteral("http://127.0.0.1:1/a.png"));
    // Checked without settling or waiting, since it is about the time before any picture has
    // arrived.
    EXPECT_TRUE(m_qml.find(QStringLiteral("avatarPlaceholder"))->isVisible()) << "placeholder while loading";
}

} // namespace
