#include "MorviUI/ChoiceAccessible.h"

#include "MorviUI/AtSpiStateSignal.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>

namespace morvi {

namespace {

    // Follows the control's state property and tells a listening reader of each change. A child
    // of the control, so it goes with it.
    class ChoiceWatcher final : public QObject {
        Q_OBJECT
    public:
        explicit ChoiceWatcher(QQuickItem* control)
            : QObject(control)
            , m_control(control)
        {
        }

    public Q_SLOTS:
        void changed()
        {
            if (!m_control || !QAccessible::isActive())
                return;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_control);
            if (!accessible || !accessible->isValid())
                return;
            const QAccessible::State now = accessible->state();
            QAccessible::State changed;
            changed.checked = now.checkable;
            changed.selected = now.selectable;
            QAccessibleStateChangeEvent event(m_control, changed);
            QAccessible::updateAccessibility(&event);
            // The bridge passes checked changes on to AT-SPI clients, but no selected ones on this
            // Qt: said there too.
            if (now.selectable)
                sendAtSpiStateChange(accessible, QStringLiteral("selected"), now.selected);
        }

    private:
        QPointer<QQuickItem> m_control;
    };

} // namespace

void ChoiceAccessible::takeOver(QQuickItem* control, Kind kind, const QByteArray& stateProperty)
{
    if (!control)
        return;
    const QMetaObject* meta = control->metaObject();
    const int index = meta->indexOfProperty(stateProperty.constData());
    if (index < 0) {
        qWarning("A choice's state property %s is not on %s", stateProperty.constData(), meta->className());
        return;
    }
    install<ChoiceAccessible>(control, kind, stateProperty);
    if (kind == Kind::Toggle)
        answerAtSpiRoles();
    if (control->findChild<ChoiceWatcher*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new ChoiceWatcher(control);
    const QMetaMethod notify = meta->property(index).notifySignal();
    const QMetaMethod slot = watcher->metaObject()->method(watcher->metaObject()->indexOfSlot("changed()"));
    QObject::connect(control, notify, watcher, slot);
}

ChoiceAccessible::ChoiceAccessible(QQuickItem* control, Kind kind, QByteArray stateProperty)
    : ItemAccessible(control)
    , m_kind(kind)
    , m_stateProperty(std::move(stateProperty))
{
}

bool ChoiceAccessible::on() const
{
    QQuickItem* control = item();
    return control && control->property(m_stateProperty.constData()).toBool();
}

void* ChoiceAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QString ChoiceAccessible::text(QAccessible::Text type) const
{
    const QObject* accessible = attachedAccessible();
    if (!accessible)
        return {};
    switch (type) {
    case QAccessible::Name:
        return accessible->property("name").toString();
    case QAccessible::Description:
        return accessible->property("description").toString();
    default:
        return {};
    }
}

QAccessible::Role ChoiceAccessible::role() const
{
    switch (m_kind) {
    case Kind::Option:
        return QAccessible::RadioButton;
    case Kind::Toggle:
        // A checkable button is a toggle button; the bridge is told so by atSpiRole().
        return QAccessible::Button;
    }
    return QAccessible::Button;
}

QAccessible::State ChoiceAccessible::state() const
{
    QAccessible::State state;
    QQuickItem* control = item();
    if (!control)
        return state;
    state.focusable = true;
    state.focused = control->hasActiveFocus();
    state.disabled = !control->isEnabled();
    state.invisible = !control->isVisible();
    const bool isOn = on();
    state.checkable = true;
    state.checked = isOn;
    // The chosen option is the selected one of its group. A toggle button that is on is spoken as
    // pressed by its checked state alone (the bridge passes on no change of a pressed one).
    state.selectable = m_kind == Kind::Option;
    state.selected = m_kind == Kind::Option && isOn;
    return state;
}

unsigned ChoiceAccessible::atSpiRole() const
{
    return m_kind == Kind::Toggle ? kAtSpiToggleButton : 0;
}

QString ChoiceAccessible::atSpiRoleName() const
{
    return m_kind == Kind::Toggle ? QStringLiteral("toggle button") : QString();
}

QStringList ChoiceAccessible::actionNames() const
{
    // A screen reader offers Toggle first for an option: the owner's Accessible.onToggleAction
    // chooses it. A toggle is flipped by its press, as by a click.
    if (m_kind == Kind::Option)
        return { toggleAction(), pressAction(), setFocusAction() };
    return { pressAction(), setFocusAction() };
}

void ChoiceAccessible::doAction(const QString& actionName)
{
    // A screen reader moves the focus to the control with this one (its grab of the focus).
    if (actionName == setFocusAction()) {
        if (QQuickItem* control = item())
            control->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    QObject* accessible = attachedAccessible();
    if (!accessible)
        return;
    // What the owner wrote for a press, or for an option's toggle.
    if (actionName == pressAction())
        QMetaObject::invokeMethod(accessible, "pressAction");
    else if (actionName == toggleAction() && m_kind == Kind::Option)
        QMetaObject::invokeMethod(accessible, "toggleAction");
}

} // namespace morvi

#include "ChoiceAccessible.moc"
