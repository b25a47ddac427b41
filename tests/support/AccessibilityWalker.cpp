#include "support/AccessibilityWalker.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace morvi::test {

namespace {

using Kind = AccessibleControl::Kind;

// Whether the item and everything above it is drawn: visible, not transparent, not empty.
bool isShown(const QQuickItem* item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.01)
            return false;
    }
    return true;
}

// Off the window, or clipped away by a scrolling ancestor: a control nobody can see there takes no
// focus until it scrolls into view (the reader's strip keeps its ads and episode buttons out of the
// Tab order so, rather than landing the keyboard on something tens of thousands of pixels away).
bool outOfView(const QQuickItem* item)
{
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (const QQuickWindow* window = item->window())
        rect &= QRectF(0, 0, window->width(), window->height());
    for (const QQuickItem* up = item->parentItem(); up && !rect.isEmpty(); up = up->parentItem()) {
        if (up->clip())
            rect &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    }
    return rect.isEmpty();
}

bool inheritsAny(const QObject* object, std::initializer_list<const char*> classNames)
{
    for (const char* name : classNames) {
        if (object->inherits(name))
            return true;
    }
    return false;
}

// The Accessible attached object of an item, when QML gave it one.
QObject* attachedOf(const QQuickItem* item)
{
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

// Whether something handles the attached object's signal, i.e. whether an `Accessible.on…Action`
// handler is written. QObject keeps the count to itself; reading it is all this does. The
// attached object is no Peek, so it is not cast to one: a derived class may name the protected
// member, and the pointer to it is then called on the object as what it is.
bool handles(const QObject* attached, const char* signal)
{
    struct Peek : QObject {
        static int count(const QObject* object, const char* s)
        {
            constexpr int (QObject::*receivers)(const char*) const = &Peek::receivers;
            return (object->*receivers)(s);
        }
    };
    return attached && Peek::count(attached, signal) > 0;
}

QObject* keysOf(const QQuickItem* item)
{
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickKeysAttached") == 0)
            return child;
    }
    return nullptr;
}

// Whether Enter or Return does something on the item: a Keys handler for them (or for any key).
bool handlesEnter(const QQuickItem* item)
{
    const QObject* keys = item ? keysOf(item) : nullptr;
    return handles(keys, SIGNAL(returnPressed(QQuickKeyEvent*))) || handles(keys, SIGNAL(enterPressed(QQuickKeyEvent*)))
        || handles(keys, SIGNAL(pressed(QQuickKeyEvent*)));
}

// The drop-down list an item is an entry of: the arrows and Enter of that box move through and
// choose its entries.
const QQuickItem* comboBoxOf(const QQuickItem* item)
{
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem")) {
            const QObject* popup = up->parent();
            const QObject* owner = popup ? popup->parent() : nullptr;
            return owner && owner->inherits("QQuickComboBox") ? static_cast<const QQuickItem*>(owner) : nullptr;
        }
    }
    return nullptr;
}

// Enter presses the control: a handler on it, on its element or on the list it is an entry of.
bool enterPresses(const QQuickItem* input, const QQuickItem* element)
{
    if (handlesEnter(input) || handlesEnter(element) || comboBoxOf(input))
        return true;
    for (const QQuickItem* up = input->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickItemView"))
            return handlesEnter(up);
    }
    return false;
}

bool isIgnored(const QQuickItem* item)
{
    const QObject* attached = attachedOf(item);
    return attached && attached->property("ignored").toBool();
}

std::optional<Kind> kindOf(const QQuickItem* item)
{
    if (item->inherits("QQuickAbstractButton"))
        return Kind::Button;
    if (inheritsAny(item, { "QQuickComboBox", "QQuickSlider", "QQuickRangeSlider", "QQuickSpinBox", "QQuickDial",
            "QQuickTumbler" }))
        return Kind::Adjustable;
    if (inheritsAny(item, { "QQuickTextInput", "QQuickTextEdit" }))
        return item->property("readOnly").toBool() ? std::nullopt : std::optional(Kind::EditableText);
    if (item->inherits("QQuickMouseArea"))
        return item->isEnabled() && item->property("acceptedButtons").toInt() != 0 ? std::optional(Kind::TapArea)
                                                                                    : std::nullopt;
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return Kind::TapArea;
    }
    return std::nullopt;
}

// The parts of editable controls (a spin box's text, a combo box's field) belong to them.
bool insideAdjustable(const QQuickItem* item)
{
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (kindOf(up) == Kind::Adjustable)
            return true;
    }
    return false;
}

// Inside a button that a screen reader's press and the keyboard work.
bool insideWiredButton(const QQuickItem* item)
{
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickAbstractButton"))
            continue;
        const QObject* attached = attachedOf(up);
        return handles(attached, SIGNAL(pressAction())) && up->activeFocusOnTab();
    }
    return false;
}

// What a screen reader can act on; anything else is reading matter or a container.
bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::ComboBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

// The nearest item, from `item` up, that the accessibility tree shows.
QQuickItem* elementFor(QQuickItem* item)
{
    for (QQuickItem* up = item; up; up = up->parentItem()) {
        if (isIgnored(up))
            continue;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up); iface && iface->isValid())
            return up;
    }
    return nullptr;
}

QString typeName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    static const QRegularExpression qmlSuffix(QStringLiteral("_QML(TYPE)?_\\d+$"));
    name.remove(qmlSuffix);
    if (name.startsWith(QLatin1String("QQuick")))
        name.remove(0, 6);
    return name;
}

QString pathOf(const QQuickItem* item)
{
    QStringList names;
    for (const QQuickItem* up = item; up && names.size() < 3; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            names.prepend(up->objectName());
    }
    if (names.isEmpty() || names.last() != item->objectName())
        names.append(QLatin1Char('(') + typeName(item) + QLatin1Char(')'));
    return names.join(QLatin1Char('/'));
}

// Reached by Tab, or an entry of a list the keyboard moves through once it has focus.
bool keyboardReachable(const QQuickItem* input, const QQuickItem* element)
{
    if (input->activeFocusOnTab() || (element && element->activeFocusOnTab()))
        return true;
    if (const QQuickItem* box = comboBoxOf(input))
        return box->activeFocusOnTab();
    for (const QQuickItem* up = input->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickItemView"))
            return up->activeFocusOnTab() && up->property("keyNavigationEnabled").toBool();
    }
    return false;
}

void visit(QQuickItem* item, const std::function<void(QQuickItem*)>& each)
{
    if (!item->isVisible())
        return;
    each(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        visit(child, each);
}

QStringList shownWithRole(QQuickWindow* window, QAccessible::Role role)
{
    QStringList names;
    if (!window)
        return names;
    enableAccessibility();
    visit(window->contentItem(), [&](QQuickItem* item) {
        if (!isShown(item) || isIgnored(item))
            return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        if (iface && iface->isValid() && iface->role() == role)
            names.append(iface->text(QAccessible::Name));
    });
    return names;
}

} // namespace

void enableAccessibility()
{
    // Offscreen there is no platform accessibility, so QAccessible::isActive() stays false and
    // items made from now on do not set up their roles by themselves. Announcing activation
    // reaches every item that exists: the walks below repeat it before they look.
    QAccessible::setActive(true);
}

QAccessibleInterface* accessibleOf(QQuickItem* item)
{
    enableAccessibility();
    if (!item || isIgnored(item))
        return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    return iface && iface->isValid() ? iface : nullptr;
}

QList<AccessibleControl> shownControls(QQuickWindow* window)
{
    QList<AccessibleControl> controls;
    if (!window)
        return controls;
    enableAccessibility();
    visit(window->contentItem(), [&](QQuickItem* item) {
        const std::optional<Kind> kind = kindOf(item);
        if (!kind || !isShown(item) || insideAdjustable(item))
            return;
        // An area taken out of the tree on purpose that does nothing on a press or a click (the
        // shield behind a modal sheet, which only holds input off the page) offers nothing to
        // press. One that reacts to them is still a control and is checked.
        if (*kind == Kind::TapArea && isIgnored(item) && item->inherits("QQuickMouseArea")
            && !handles(item, SIGNAL(clicked(QQuickMouseEvent*))) && !handles(item, SIGNAL(pressed(QQuickMouseEvent*)))
            && !handles(item, SIGNAL(released(QQuickMouseEvent*))) && !handles(item, SIGNAL(doubleClicked(QQuickMouseEvent*))))
            return;
        AccessibleControl control;
        control.kind = *kind;
        control.input = item;
        control.element = elementFor(item);
        control.path = pathOf(item);
        if (QAccessibleInterface* iface = accessibleOf(control.element)) {
            control.role = iface->role();
            control.name = iface->text(QAccessible::Name).trimmed();
            if (QAccessibleActionInterface* actions = iface->actionInterface())
                control.actions = actions->actionNames();
        }
        controls.append(control);
    });
    return controls;
}

QStringList accessibilityFaults(QQuickWindow* window, const QString& screen)
{
    QStringList faults;
    auto fault = [&](const QString& where, const QString& what) {
        faults.append(screen + QStringLiteral(": ") + where + QStringLiteral(": ") + what);
    };
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();

    for (const AccessibleControl& control : shownControls(window)) {
        // A tap area inside a button whose press is wired (the chips of a list row, which scroll
        // sideways and hand a tap to their row) is that button's to a keyboard and a screen
        // reader: the button is walked on its own.
        if (control.kind == Kind::TapArea && insideWiredButton(control.input))
            continue;
        const QObject* attached = control.element ? attachedOf(control.element) : nullptr;
        // Qt lists a press action for every button but does nothing on it (not even on its
        // own Button or CheckBox): only an Accessible.onPressAction (or onToggleAction)
        // handler does something.
        const bool wired = handles(attached, SIGNAL(pressAction())) || handles(attached, SIGNAL(toggleAction()));
        // A tappable area inside a larger element (the page strip of the reader) is fine when
        // that element's press does what the tap does.
        const bool pressableArea = control.kind == Kind::TapArea && wired && !control.name.isEmpty();
        if (!control.element || (!isControlRole(control.role) && !pressableArea)) {
            fault(control.path, control.element ? QStringLiteral("shown to screen readers as role %1, not as a control")
                                                      .arg(int(control.role))
                                                : QStringLiteral("not in the accessibility tree"));
            continue;
        }
        const QString label = control.name;
        if (label.isEmpty())
            fault(control.path, QStringLiteral("no accessible name"));
        else if (const QString translated = QCoreApplication::translate("Morvi", label.toUtf8().constData());
                 translated != label)
            fault(control.path, QStringLiteral("name \"%1\" is the catalogue key, not its text \"%2\"")
                                    .arg(label, translated));

        switch (control.kind) {
        case Kind::EditableText:
            if (control.element != control.input)
                fault(control.path, QStringLiteral("the field itself is not in the accessibility tree"));
            break;
        case Kind::Adjustable:
            if (control.actions.isEmpty())
                fault(control.path, QStringLiteral("no accessibility action"));
            // Qt's own Increase and Decrease set the value without the moved() or
            // valueModified() that owners listen to: the screen shows a value nobody took.
            if (control.actions.contains(QAccessibleActionInterface::increaseAction())
                && (!handles(attached, SIGNAL(increaseAction())) || !handles(attached, SIGNAL(decreaseAction()))))
                fault(control.path, QStringLiteral("Increase/Decrease change the value behind its owner's back "
                                                   "(no Accessible.onIncreaseAction/onDecreaseAction)"));
            if (control.input->inherits("QQuickComboBox")) {
                if (!handles(attached, SIGNAL(pressAction())))
                    fault(control.path, QStringLiteral("a press does not open its list (no Accessible.onPressAction)"));
                // A reader hears the choice as the box's value, and whether its list is open.
                QAccessibleInterface* box = QAccessible::queryAccessibleInterface(control.element);
                auto* popup = control.input->property("popup").value<QObject*>();
                const bool open = popup && popup->property("visible").toBool();
                if (!box || box->text(QAccessible::Value) != control.input->property("displayText").toString())
                    fault(control.path, QStringLiteral("its value is not the choice it shows"));
                if (!box || !box->state().expandable || box->state().expanded != open)
                    fault(control.path, open ? QStringLiteral("its list is open, but it does not say it is expanded")
                                             : QStringLiteral("it does not say it can be expanded, or says it is while closed"));
            }
            break;
        case Kind::Button:
        case Kind::TapArea: {
            const bool offersPress = control.actions.contains(press) || control.actions.contains(toggle);
            if (!offersPress)
                fault(control.path, QStringLiteral("no press action"));
            else if (!wired)
                fault(control.path, QStringLiteral("press action does nothing (no Accessible.onPressAction)"));
            // Qt's own Toggle flips the item's `checked` flag and nothing else: no choice is made,
            // no toggled() reaches the owner, and a bound `checked` no longer says the truth.
            else if (control.actions.contains(toggle) && !handles(attached, SIGNAL(toggleAction())))
                fault(control.path, QStringLiteral("Toggle only flips the control's own checked flag (no Accessible.onToggleAction)"));
            if (control.input->isEnabled() && !keyboardReachable(control.input, control.element)
                && !outOfView(control.input))
                fault(control.path, QStringLiteral("not reachable with Tab"));
            else if (control.input->isEnabled() && !enterPresses(control.input, control.element))
                fault(control.path, QStringLiteral("Enter does not press it (only Space does)"));
            break;
        }
        }
    }
    if (window) {
        visit(window->contentItem(), [&](QQuickItem* item) {
            if (!isShown(item) || isIgnored(item))
                return;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
            if (iface && iface->isValid() && iface->role() == QAccessible::AlertMessage
                && iface->text(QAccessible::Name).trimmed().isEmpty())
                fault(pathOf(item), QStringLiteral("alert without text"));
            // A popup (a sheet, a cover, an open list) is a dialog to a screen reader, which
            // without a name hears only "dialog".
            // (A menu is a menu, a tooltip a tooltip.)
            if (item->inherits("QQuickPopupItem") && iface && iface->isValid() && iface->role() != QAccessible::PopupMenu
                && iface->role() != QAccessible::ToolTip
                && (iface->role() != QAccessible::Dialog || iface->text(QAccessible::Name).trimmed().isEmpty()))
                fault(pathOf(item), QStringLiteral("a popup that is not a named dialog"));
        });
    }
    return faults;
}

QStringList shownHeadings(QQuickWindow* window)
{
    return shownWithRole(window, QAccessible::Heading);
}

QStringList shownAlerts(QQuickWindow* window)
{
    return shownWithRole(window, QAccessible::AlertMessage);
}

namespace {
ScreenReaderListener* g_listener = nullptr;
}

ScreenReaderListener::ScreenReaderListener()
{
    Q_ASSERT(!g_listener);
    g_listener = this;
    enableAccessibility();
    QAccessible::installUpdateHandler(&ScreenReaderListener::handle);
}

ScreenReaderListener::~ScreenReaderListener()
{
    QAccessible::installUpdateHandler(nullptr);
    g_listener = nullptr;
}

void ScreenReaderListener::handle(QAccessibleEvent* event)
{
    if (!g_listener)
        return;
    Event seen;
    seen.type = event->type();
    seen.object = event->object();
    // What a bridge reads of every object it hears about: enough to tell the screen reader what
    // the object is and where it sits.
    if (QAccessibleInterface* iface = event->accessibleInterface(); iface && iface->isValid()) {
        seen.role = iface->role();
        seen.name = iface->text(QAccessible::Name);
        seen.state = iface->state();
        if (QAccessibleInterface* parent = iface->parent(); parent && parent->isValid()) {
            parent->role();
            parent->indexOfChild(iface);
            parent->childCount();
        }
        if (seen.type == QAccessible::Focus || seen.type == QAccessible::ObjectShow) {
            for (int i = 0, n = iface->childCount(); i < n; ++i) {
                if (QAccessibleInterface* child = iface->child(i); child && child->isValid())
                    child->text(QAccessible::Name);
            }
        }
    }
    g_listener->m_events.append(seen);
}

QStringList ScreenReaderListener::focusNames() const
{
    QStringList names;
    for (const Event& event : m_events) {
        if (event.type == QAccessible::Focus)
            names.append(event.name);
    }
    return names;
}

QStringList ScreenReaderListener::selectionNames() const
{
    QStringList names;
    for (const Event& event : m_events) {
        if (event.type == QAccessible::Selection || event.type == QAccessible::SelectionAdd)
            names.append(event.name);
    }
    return names;
}

bool accessiblePress(QQuickItem* item)
{
    enableAccessibility();
    if (!item)
        return false;
    // A wrapper that is no element itself (the primary button's outer item) is pressed through
    // the control inside it.
    QQuickItem* element = nullptr;
    QList<QQuickItem*> queue { item };
    while (!queue.isEmpty() && !element) {
        QQuickItem* candidate = queue.takeFirst();
        if (QAccessibleInterface* iface = accessibleOf(candidate); iface && isControlRole(iface->role()))
            element = candidate;
        queue << candidate->childItems();
    }
    QAccessibleInterface* iface = accessibleOf(element ? element : elementFor(item));
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace morvi::test
