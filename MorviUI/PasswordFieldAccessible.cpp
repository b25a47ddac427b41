/*
 * Answers accessibility queries about a password field from the field's live properties, read by
 * name, with the placeholder as its name and bullets as its value. takeOver() installs it only if
 * the echo mode is a password one at that moment. Queries about the field fetch the item anew and
 * fall back to empty or zero answers once it is gone. The typed text is not read at all, only its
 * length.
 */
#include "MorviUI/PasswordFieldAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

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
    // The class is matched by name, which also covers types derived from it, such as a Controls
    // TextField.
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
        return text(0, characterCount());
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

void* PasswordFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base class, whose address may differ from this, so the cast
    // must be made before the type is lost in void*.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return ItemAccessible::interface_cast(type);
}

int PasswordFieldAccessible::characterCount() const
{
    QQuickItem* item = field();
    return item ? item->property("length").toInt() : 0;
}

QString PasswordFieldAccessible::text(int startOffset, int endOffset) const
{
    // Offsets are clamped to the text, and a negative end means its end: with 8 characters, (2,
    // -1) gives 6 bullets and (5, 3) gives none.
    const int count = characterCount();
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = endOffset < 0 ? count : std::clamp(endOffset, startOffset, count);
    return QString(endOffset - startOffset, QChar(0x2022));
}

int PasswordFieldAccessible::cursorPosition() const
{
    QQuickItem* item = field();
    return item ? item->property("cursorPosition").toInt() : 0;
}

void PasswordFieldAccessible::setCursorPosition(int position)
{
    if (QQuickItem* item = field())
        item->setProperty("cursorPosition", std::clamp(position, 0, characterCount()));
}

} // namespace morvi
