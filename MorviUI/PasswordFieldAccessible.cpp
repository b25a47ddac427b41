#include "MorviUI/PasswordFieldAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace morvi {

namespace {

// TextInput.Password and TextInput.PasswordEchoOnEdit.
constexpr int kPasswordEcho = 2;
constexpr int kPasswordEchoOnEdit = 3;

} // namespace

void PasswordFieldAccessible::takeOver(QQuickItem* field)
{
    if (!isPasswordField(field))
        return;
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(field);
    if (current && dynamic_cast<PasswordFieldAccessible*>(current))
        return;
    if (current)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    QAccessible::registerAccessibleInterface(new PasswordFieldAccessible(field));
}

PasswordFieldAccessible::PasswordFieldAccessible(QQuickItem* field)
    : QAccessibleObject(field)
{
}

bool PasswordFieldAccessible::isPasswordField(const QObject* object)
{
    if (!object || !object->inherits("QQuickTextInput"))
        return false;
    const int echo = object->property("echoMode").toInt();
    return echo == kPasswordEcho || echo == kPasswordEchoOnEdit;
}

QQuickItem* PasswordFieldAccessible::field() const
{
    return static_cast<QQuickItem*>(object());
}

QAccessibleInterface* PasswordFieldAccessible::parent() const
{
    QQuickItem* item = field();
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

QWindow* PasswordFieldAccessible::window() const
{
    QQuickItem* item = field();
    return item ? item->window() : nullptr;
}

QString PasswordFieldAccessible::text(QAccessible::Text type) const
{
    QQuickItem* item = field();
    if (!item)
        return {};
    switch (type) {
    case QAccessible::Name:
        return item->property("placeholderText").toString();
    case QAccessible::Value:
        return QString(item->property("length").toInt(), QChar(0x2022));
    default:
        return {};
    }
}

QAccessible::State PasswordFieldAccessible::state() const
{
    QAccessible::State state;
    QQuickItem* item = field();
    if (!item)
        return state;
    state.editable = !item->property("readOnly").toBool();
    state.readOnly = !state.editable;
    state.passwordEdit = true;
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.disabled = !item->isEnabled();
    state.invisible = !item->isVisible();
    return state;
}

QRect PasswordFieldAccessible::rect() const
{
    QQuickItem* item = field();
    if (!item || !item->window())
        return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

} // namespace morvi
