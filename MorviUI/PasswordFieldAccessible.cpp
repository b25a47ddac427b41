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
    if (isPasswordField(field))
        install<PasswordFieldAccessible>(field);
}

PasswordFieldAccessible::PasswordFieldAccessible(QQuickItem* field)
    : ItemAccessible(field)
{
}

bool PasswordFieldAccessible::isPasswordField(const QObject* object)
{
    if (!object || !object->inherits("QQuickTextInput"))
        return false;
    const int echo = object->property("echoMode").toInt();
    return echo == kPasswordEcho || echo == kPasswordEchoOnEdit;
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

} // namespace morvi
