#include "Morvi_Comic/App/IdleMemoryRelease.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace morvi {
namespace {

// Something of each kind the renderer batches differently: opaque and translucent rectangles
// merged into one batch, a gradient, text (glyph textures), a rounded clip through a layer (a
// renderer of its own) and a list whose rows come and go.
constexpr const char* scene = R"(
import QtQuick
Item {
    id: root
    width: 320; height: 240
    property color accent: "#2a7de1"
    property bool extra: false
    Rectangle { anchors.fill: parent; color: "#f4f1ea" }
    Grid {
        x: 8; y: 8; columns: 6; spacing: 4
        Repeater {
            model: 18
            Rectangle {
                required property int index
                width: 24; height: 24; radius: index % 3 * 4
                color: Qt.hsla(index / 18, 0.7, 0.5, index % 2 ? 1 : 0.6)
            }
        }
    }
    Rectangle {
        x: 180; y: 8; width: 120; height: 80
        gradient: Gradient {
            GradientStop { position: 0; color: root.accent }
            GradientStop { position: 1; color: "#101820" }
        }
    }
    Text { x: 8; y: 100; text: "Chapter 12 · 第十二话"; font.pixelSize: 18; color: "#202020" }
    Item {
        x: 180; y: 100; width: 120; height: 60
        layer.enabled: true
        Rectangle { anchors.fill: parent; radius: 14; color: root.accent; border.width: 3; border.color: "#ffffff" }
    }
    ListView {
        x: 8; y: 140; width: 160; height: 90
        model: 12
        delegate: Rectangle {
            required property int index
            width: 160; height: 20; color: index % 2 ? "#ddd8cc" : "#c9c2b0"
            Text { anchors.centerIn: parent; text: "Episode " + (index + 1); font.pixelSize: 12 }
        }
    }
    Rectangle { visible: root.extra; x: 200; y: 180; width: 60; height: 40; color: "#c0392b" }
}
)";

// Mesa's driver keeps a few blocks reachable only from its own globals, and is unloaded when the
// display closes at exit. The leak check at exit then finds them unreachable, in a library it can no
// longer name, so it cannot tell them from a leak of ours. Kept loaded, as the app keeps it, they
// stay reachable.
void keepGraphicsDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

QImage frame(QQuickWindow& window)
{
    return window.grabWindow().convertToFormat(QImage::Format_RGB32);
}

// A pause has the window let go of what its scene graph can rebuild (glyph caches, textures,
// pipelines) on the GPU path too. The window must draw exactly what it drew before, and go on
// following changes: colours that change, items that appear, rows scrolled in.
TEST(PauseOnGpu, APauseDrawsTheSameAndTheWindowKeepsFollowingItsItems)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(scene, QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* root = qobject_cast<QQuickItem*>(object.get());

    QQuickWindow window;
    window.resize(320, 240);
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL)
        << "run through run.sh: the GPU scene graph on a display";
    keepGraphicsDriversLoaded();

    const QImage before = frame(window);
    ASSERT_FALSE(before.isNull());

    int trims = 0;
    IdleMemoryRelease release(&window, 50, [&] { ++trims; });
    for (int pause = 1; pause <= 2; ++pause) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return trims == pause; }, 10000)) << "pause " << pause;
        EXPECT_EQ(release.releases(), pause);
        EXPECT_EQ(frame(window), before) << "pause " << pause;
        QTest::mouseMove(&window, QPoint(10, 10 + pause)); // the reader is back; the count starts again
    }

    // The new renderer draws what changes after it came: a colour, an item shown, rows scrolled
    // in and out again.
    root->setProperty("accent", QColor(QStringLiteral("#27ae60")));
    root->setProperty("extra", true);
    const QImage changed = frame(window);
    EXPECT_EQ(changed.pixelColor(240, 130), QColor(QStringLiteral("#27ae60"))) << "inside the layer";
    EXPECT_EQ(changed.pixelColor(230, 200), QColor(QStringLiteral("#c0392b"))) << "an item shown after";

    QQuickItem* list = nullptr;
    for (QQuickItem* item : root->findChildren<QQuickItem*>())
        if (item->inherits("QQuickListView"))
            list = item;
    ASSERT_TRUE(list && list->inherits("QQuickListView"));
    list->setProperty("contentY", 150);
    EXPECT_NE(frame(window), changed) << "rows scrolled in";
    list->setProperty("contentY", 0);
    root->setProperty("accent", QColor(QStringLiteral("#2a7de1")));
    root->setProperty("extra", false);
    EXPECT_EQ(frame(window), before);
}

} // namespace
} // namespace morvi
