#include "Morvi_Comic/App/WindowPlacement.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QStringList>

#include <algorithm>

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
