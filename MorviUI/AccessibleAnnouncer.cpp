#include "MorviUI/AccessibleAnnouncer.h"
#include "MorviUI/AtSpiStateSignal.h"
#include "MorviUI/ComboBoxAccessible.h"
#include "MorviUI/PasswordFieldAccessible.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>

namespace morvi {

AccessibleAnnouncer::AccessibleAnnouncer(QObject* parent)
    : QObject(parent)
{
}

void AccessibleAnnouncer::focusMoved(QQuickItem* item)
{
    if (!item || !QAccessible::isActive() || !item->isVisible())
        return;
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void AccessibleAnnouncer::describePasswordField(QQuickItem* field)
{
    PasswordFieldAccessible::takeOver(field);
}

void AccessibleAnnouncer::describeDropDown(QQuickItem* box)
{
    ComboBoxAccessible::takeOver(box);
}

void AccessibleAnnouncer::dropDownToggled(QQuickItem* box)
{
    ComboBoxAccessible::listShownOrHidden(box);
}

void AccessibleAnnouncer::nameDialog(QObject* popup, const QString& name)
{
    // What a screen reader meets of a popup is the item that holds its content.
    auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    QQuickItem* dialog = content ? content->parentItem() : nullptr;
    QQmlContext* context = popup ? qmlContext(popup) : nullptr;
    if (!dialog || !context)
        return;
    QQmlProperty(dialog, QStringLiteral("Accessible.role"), context).write(int(QAccessible::Dialog));
    QQmlProperty(dialog, QStringLiteral("Accessible.name"), context).write(name);
}

void AccessibleAnnouncer::valueChanged(QQuickItem* item)
{
    if (!item || !QAccessible::isActive())
        return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    if (!accessible)
        return;
    QAccessibleValueChangeEvent event(item, accessible->text(QAccessible::Value));
    QAccessible::updateAccessibility(&event);
}

void AccessibleAnnouncer::selectionChanged(QQuickItem* item)
{
    if (!item || !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    // The bridge passes no selected change on to AT-SPI clients on this Qt: said there too.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item))
        sendAtSpiStateChange(accessible, QStringLiteral("selected"), accessible->state().selected);
}

} // namespace morvi
