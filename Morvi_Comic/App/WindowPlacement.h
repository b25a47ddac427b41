#pragma once

// Where the app's one window opens and how big it is. A platform without a window manager (a bare
// framebuffer, or an X display nobody manages, such as a VNC server's desktop of its own) shows
// nothing but the window, so the window is the screen: any smaller and the viewer sees black bands
// nobody can drag away. On a desktop it opens at the size
// the reader last left it, or at a comfortable size for the screen, and never larger than the
// screen's free area.

#include "MorviKit/Core/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QQuickWindow;

namespace morvi {

class WindowPlacement final : public QObject {
    Q_OBJECT
public:
    /// The size a window opens at when nothing was saved and the screen has room for it: the wide
    /// layout with the sidebar, as the pictures of every screen are drawn.
    static constexpr QSize preferredSize { 1180, 820 };
    /// The window's own minimum (Main.qml): below it the narrow layout no longer fits.
    static constexpr QSize minimumSize { 320, 480 };
    static inline const QString sizeKey = QStringLiteral("window_size");

    /// Whether windows on `platformName` can get frames and be moved and resized by the user.
    static bool hasWindowManager(const QString& platformName);
    /// On the X11 platform, whether a window manager runs on the display the app is connected
    /// to; nothing on any other platform.
    static std::optional<bool> x11WindowManagerRunning();

    /// The geometry to open at. `screen` is the whole screen, `available` what the desktop leaves
    /// free of panels; `saved` the size the reader last chose, if any.
    static QRect initialGeometry(bool windowManager, QRect screen, QRect available, std::optional<QSize> saved);

    WindowPlacement(UserDefaults& defaults, QString platformName, QObject* parent = nullptr);

    /// For the window about to be created: its geometry on the primary screen.
    QRect initialGeometry() const;
    /// For the window about to be created: without a window manager nothing draws a frame, so the
    /// window says it has none (a platform that pretends to frame it would otherwise shift it off
    /// the screen's origin by the pretended frame).
    Qt::WindowFlags windowFlags() const;

    /// Follows the window: on a desktop every size the reader settles on in the normal state is kept
    /// for the next start; without a window manager the window keeps filling its screen.
    void watch(QQuickWindow* window);

private:
    void remember();
    void fillScreen();

    UserDefaults& m_defaults;
    bool m_windowManager;
    QPointer<QQuickWindow> m_window;
};

} // namespace morvi
