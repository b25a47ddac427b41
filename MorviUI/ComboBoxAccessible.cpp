#include "MorviUI/ComboBoxAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace morvi {

void ComboBoxAccessible::takeOver(QQuickItem* box)
{
    if (!box || !box->inherits("QQuickComboBox"))
        return;
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(box);
    if (current && dynamic_cast<ComboBoxAccessible*>(current))
        return;
    if (current)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    QAccessible::registerAccessibleInterface(new ComboBoxAccessible(box));
}

void ComboBoxAccessible::listShownOrHidden(QQuickItem* box)
{
    if (!box || !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(box, changed);
    QAccessible::updateAccessibility(&event);
}

ComboBoxAccessible::ComboBoxAccessible(QQuickItem* box)
    : QAccessibleObject(box)
{
}

QQuickItem* ComboBoxAccessible::box() const
{
    return static_cast<QQuickItem*>(object());
}

QObject* ComboBoxAccessible::attached() const
{
    QQuickItem* item = box();
    if (!item)
        return nullptr;
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

bool ComboBoxAccessible::expanded() const
{
    QQuickItem* item = box();
    auto* popup = item ? item->property("popup").value<QObject*>() : nullptr;
    return popup && popup->property("visible").toBool();
}

void* ComboBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QAccessibleInterface* ComboBoxAccessible::parent() const
{
    QQuickItem* item = box();
    if (!item)
        return nullptr;
    QQuickWindow* window = item->window();
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (window && up == window->contentItem())
            break;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up); iface && iface->isValid())
            return iface;
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QWindow* ComboBoxAccessible::window() const
{
    QQuickItem* item = box();
    return item ? item->window() : nullptr;
}

QString ComboBoxAccessible::text(QAccessible::Text type) const
{
    QQuickItem* item = box();
    if (!item)
        return {};
    switch (type) {
    case QAccessible::Name: {
        const QObject* accessible = attached();
        return accessible ? accessible->property("name").toString() : QString();
    }
    case QAccessible::Description: {
        const QObject* accessible = attached();
        const QString description = accessible ? accessible->property("description").toString() : QString();
        return description.isEmpty() ? item->property("displayText").toString() : description;
    }
    case QAccessible::Value:
        return item->property("displayText").toString();
    default:
        return {};
    }
}

QAccessible::State ComboBoxAccessible::state() const
{
    QAccessible::State state;
    QQuickItem* item = box();
    if (!item)
        return state;
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.disabled = !item->isEnabled();
    state.invisible = !item->isVisible();
    state.expandable = true;
    state.expanded = expanded();
    state.collapsed = !state.expanded;
    state.hasPopup = true;
    return state;
}

QRect ComboBoxAccessible::rect() const
{
    QQuickItem* item = box();
    if (!item || !item->window())
        return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QStringList ComboBoxAccessible::actionNames() const
{
    return { pressAction(), showMenuAction(), setFocusAction() };
}

void ComboBoxAccessible::doAction(const QString& actionName)
{
    // A screen reader moves the focus to the box with this one (its grab of the focus).
    if (actionName == setFocusAction()) {
        if (QQuickItem* item = box())
            item->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    if (actionName != pressAction() && actionName != showMenuAction())
        return;
    // What the owner wrote for a press (the box opens or closes its list).
    if (QObject* accessible = attached())
        QMetaObject::invokeMethod(accessible, "pressAction");
}

} // namespace morvi
