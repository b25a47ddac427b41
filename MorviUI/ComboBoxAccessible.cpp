/*
 * Describes a combo box to screen readers by reading the live control on each query, so no copy of
 * its text or open state can go stale. The popup's visible property decides between expanded and
 * collapsed, both in state() and in the notice sent by listShownOrHidden(). Actions go the other
 * way, from the reader to the control's focus or to its attached press handler.
 */
#include "MorviUI/ComboBoxAccessible.h"

#include "MorviUI/AtSpiStateSignal.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace morvi {

void ComboBoxAccessible::takeOver(QQuickItem* box)
{
    // Matched by class name, since Qt keeps this type's header private; null or any other item is
    // passed over.
    if (box && box->inherits("QQuickComboBox"))
        install<ComboBoxAccessible>(box);
}

void ComboBoxAccessible::listShownOrHidden(QQuickItem* box)
{
    if (!box || !QAccessible::isActive())
        return;
    // The bits set here name the states that changed, not their new values, so both are set
    // whether the list opens or closes.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(box, changed);
    QAccessible::updateAccessibility(&event);
    // The event above does not reach an AT-SPI client on this Qt: say it there too.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box)) {
        // Read from the popup as it is now, so this must run after its visible property has
        // changed: an open list sends expanded true, then collapsed false.
        const bool open = accessible->state().expanded;
        sendAtSpiStateChange(accessible, QStringLiteral("expanded"), open);
        sendAtSpiStateChange(accessible, QStringLiteral("collapsed"), !open);
    }
}

ComboBoxAccessible::ComboBoxAccessible(QQuickItem* box)
    : ItemAccessible(box)
{
}

bool ComboBoxAccessible::expanded() const
{
    // A missing item or popup counts as closed.
    QQuickItem* item = box();
    auto* popup = item ? item->property("popup").value<QObject*>() : nullptr;
    return popup && popup->property("visible").toBool();
}

void* ComboBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast is needed because the action base lies at another address than the object's start,
    // and a void pointer cannot be adjusted later.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QString ComboBoxAccessible::text(QAccessible::Text type) const
{
    QQuickItem* item = box();
    if (!item)
        return {};
    switch (type) {
    case QAccessible::Name: {
        const QObject* accessible = attachedAccessible();
        return accessible ? accessible->property("name").toString() : QString();
    }
    case QAccessible::Description: {
        const QObject* accessible = attachedAccessible();
        const QString description = accessible ? accessible->property("description").toString() : QString();
        // Without a description of its own the box repeats its choice, the same text it gives as
        // Value.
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
    // Showing the menu and pressing run the same handler; unknown names do nothing.
    if (actionName != pressAction() && actionName != showMenuAction())
        return;
    // What the owner wrote for a press (the box opens or closes its list).
    if (QObject* accessible = attachedAccessible())
        QMetaObject::invokeMethod(accessible, "pressAction");
}

} // namespace morvi
