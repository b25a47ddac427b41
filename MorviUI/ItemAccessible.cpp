/*
 * Places one Qt Quick item in the accessibility tree: its parent interface, its window and its
 * rectangle on the screen. Each query starts from item() and gives null or an empty rectangle once
 * the item is gone.
 */
#include "MorviUI/ItemAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace morvi {

ItemAccessible::ItemAccessible(QQuickItem* item)
    : QAccessibleObject(item)
{
}

QQuickItem* ItemAccessible::item() const
{
    return static_cast<QQuickItem*>(object());
}

QObject* ItemAccessible::attachedAccessible() const
{
    QQuickItem* own = item();
    if (!own)
        return nullptr;
    for (QObject* child : own->children()) {
        // Matched by exact name, because Qt keeps this class out of its public headers.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QAccessibleInterface* ItemAccessible::parent() const
{
    QQuickItem* own = item();
    if (!own)
        return nullptr;
    QQuickWindow* window = own->window();
    for (QQuickItem* up = own->parentItem(); up; up = up->parentItem()) {
        // The content item is the window's own root, so the climb stops there and the window's
        // interface becomes the parent.
        if (window && up == window->contentItem())
            break;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up); iface && iface->isValid())
            return iface;
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QWindow* ItemAccessible::window() const
{
    QQuickItem* own = item();
    return own ? own->window() : nullptr;
}

QRect ItemAccessible::rect() const
{
    QQuickItem* own = item();
    if (!own || !own->window())
        return {};
    const QRectF scene = own->mapRectToScene(QRectF(0, 0, own->width(), own->height()));
    return QRect(own->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

} // namespace morvi
