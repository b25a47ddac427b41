#include "Morvi_Comic/App/WindowPlacement.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace morvi {

namespace {

std::optional<QSize> sizeFrom(const UserDefaults& defaults)
{
    const std::optional<QVariant> value = defaults.value(WindowPlacement::sizeKey);
    if (!value || !value->canConvert<QSize>())
        return std::nullopt;
    const QSize size = value->toSize();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

} // namespace

bool WindowPlacement::hasWindowManager(const QString& platformName)
{
    // Qt's platforms that draw straight into one screen (or into memory) and never decorate a window.
    static const QStringList bare { QStringLiteral("vnc"), QStringLiteral("linuxfb"), QStringLiteral("eglfs"),
        QStringLiteral("minimal"), QStringLiteral("minimalegl"), QStringLiteral("offscreen"),
        QStringLiteral("vkkhrdisplay"), QStringLiteral("directfb"), QStringLiteral("bsdfb") };
    return !bare.contains(platformName.toLower());
}

std::optional<bool> WindowPlacement::x11WindowManagerRunning()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // A window manager is the one client that redirects the structure changes of the root window
    // (the X server lets only one do so), whatever it calls itself or advertises.
    bool managed = false;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen)) {
        const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection, screen.data->root);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, cookie, nullptr);
        if (attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT))
            managed = true;
        std::free(attributes);
    }
    return managed;
}

QRect WindowPlacement::initialGeometry(bool windowManager, QRect screen, QRect available, std::optional<QSize> saved)
{
    if (!windowManager)
        return screen;
    if (available.isEmpty())
        available = screen;
    // Without a saved size: the preferred size, but never more than nine tenths of the free area, so
    // the frame and a margin of desktop stay visible on a small screen.
    const QSize wanted = saved ? *saved : preferredSize;
    const QSize room = saved ? available.size() : available.size() * 0.9;
    const QSize size(std::clamp(wanted.width(), std::min(minimumSize.width(), room.width()), room.width()),
        std::clamp(wanted.height(), std::min(minimumSize.height(), room.height()), room.height()));
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(available.center());
    return geometry;
}

WindowPlacement::WindowPlacement(UserDefaults& defaults, QString platformName, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_windowManager(hasWindowManager(platformName))
{
    // An X display may have no window manager at all (a VNC server's own desktop): then nothing
    // frames, moves or resizes the window, and it is the whole screen as on a bare framebuffer.
    if (m_windowManager && platformName == QLatin1String("xcb"))
        m_windowManager = x11WindowManagerRunning().value_or(true);
}

QRect WindowPlacement::initialGeometry() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(QPoint(0, 0), preferredSize);
    return initialGeometry(m_windowManager, screen->geometry(), screen->availableGeometry(), sizeFrom(m_defaults));
}

Qt::WindowFlags WindowPlacement::windowFlags() const
{
    return m_windowManager ? Qt::Window : Qt::Window | Qt::FramelessWindowHint;
}

void WindowPlacement::watch(QQuickWindow* window)
{
    m_window = window;
    if (!window)
        return;
    if (m_windowManager) {
        connect(window, &QWindow::widthChanged, this, &WindowPlacement::remember);
        connect(window, &QWindow::heightChanged, this, &WindowPlacement::remember);
        return;
    }
    fillScreen();
    connect(window, &QWindow::screenChanged, this, &WindowPlacement::fillScreen);
    if (QScreen* screen = window->screen())
        connect(screen, &QScreen::geometryChanged, this, &WindowPlacement::fillScreen);
}

void WindowPlacement::remember()
{
    // A maximised or full-screen window says nothing about the size the reader wants it back at.
    if (!m_window || m_window->windowState() != Qt::WindowNoState || !m_window->isVisible())
        return;
    const QSize size = m_window->size();
    if (sizeFrom(m_defaults) != size)
        m_defaults.setValue(sizeKey, size);
}

void WindowPlacement::fillScreen()
{
    if (m_window && m_window->screen())
        m_window->setGeometry(m_window->screen()->geometry());
}

} // namespace morvi
