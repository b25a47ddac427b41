#include "MorviUI/AccessibleAnnouncer.h"
#include "MorviUI/AtSpiStateSignal.h"
#include "MorviUI/ChoiceAccessible.h"
#include "MorviUI/ComboBoxAccessible.h"
#include "MorviUI/PasswordFieldAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace morvi {

namespace {

    bool inside(const QQuickItem* item, const QQuickItem* root)
    {
        for (const QQuickItem* at = item; at; at = at->parentItem()) {
            if (at == root)
                return true;
        }
        return false;
    }

    bool shown(const QQuickItem* item)
    {
        return item && item->isVisible() && item->window() && item->opacity() > 0;
    }

    QAccessibleInterface* interfaceOf(QQuickItem* item)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        return iface && iface->isValid() && !iface->state().invisible ? iface : nullptr;
    }

    bool named(QAccessibleInterface* iface)
    {
        return !iface->text(QAccessible::Name).trimmed().isEmpty();
    }

    bool isControl(QQuickItem* item)
    {
        if (!item->activeFocusOnTab() || !item->isEnabled())
            return false;
        QAccessibleInterface* iface = interfaceOf(item);
        return iface && named(iface);
    }

    // The named control inside `root` that its screen gave the focus to (focus: true all the way
    // down), such as a search field.
    QQuickItem* chosenControl(QQuickItem* root)
    {
        const QList<QQuickItem*> children = root->childItems();
        for (QQuickItem* child : children) {
            if (!shown(child) || !child->hasFocus())
                continue;
            if (isControl(child))
                return child;
            if (QQuickItem* found = chosenControl(child))
                return found;
        }
        return nullptr;
    }

    // Marks a window whose focus changes the announcer follows.
    constexpr const char* kWatched = "_morviFocusFollowed";

    // How the control a reader left a screen from is known again once its item is gone: its object
    // name and accessible name. Beside the announcer's own record (there is one announcer).
    struct LeftControl {
        QString objectName;
        QString name;
    };
    QHash<QQuickItem*, LeftControl>& leftControls()
    {
        static QHash<QQuickItem*, LeftControl> controls;
        return controls;
    }

    // The control named `name` with the object name `objectName` under `root`: the one a reader
    // left from, made anew meanwhile (a list that reloaded its rows while another screen was over
    // it).
    QQuickItem* sameControl(QQuickItem* root, const QString& objectName, const QString& name)
    {
        const QList<QQuickItem*> children = root->childItems();
        for (QQuickItem* child : children) {
            if (!shown(child))
                continue;
            if (child->objectName() == objectName && isControl(child)) {
                QAccessibleInterface* iface = interfaceOf(child);
                if (iface && iface->text(QAccessible::Name) == name)
                    return child;
            }
            if (QQuickItem* found = sameControl(child, objectName, name))
                return found;
        }
        return nullptr;
    }

    // What an item inside a popup belongs to: the popup's own item (the one holding its content).
    QQuickItem* popupItemOf(QObject* popup)
    {
        auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        return content ? content->parentItem() : nullptr;
    }

    // A landing place that is no Tab stop of its own (a page's heading) passes Tab and Shift+Tab
    // on from where it stands in the page, as a control there would. Left to the window, Tab from
    // it started again at the window's first control: a reader on a destination's heading went
    // through the whole navigation before reaching the content below the heading.
    class TabOnFromHere final : public QObject {
    public:
        explicit TabOnFromHere(QQuickItem* place)
            : QObject(place)
        {
            place->installEventFilter(this);
        }

        static void give(QQuickItem* place)
        {
            if (place->activeFocusOnTab() || place->property(kGiven).toBool())
                return;
            place->setProperty(kGiven, true);
            new TabOnFromHere(place);
        }

    protected:
        static constexpr const char* kGiven = "_morviTabOnFromHere";

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            auto* place = qobject_cast<QQuickItem*>(watched);
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!place || place->activeFocusOnTab() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
            const bool back = key->key() == Qt::Key_Backtab
                || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
            if (!back && key->key() != Qt::Key_Tab)
                return false;
            // Qt walks back from an item that takes no Tab wrongly (from the end of its parent):
            // back from the place is back from the first stop after it.
            QQuickItem* next = place->nextItemInFocusChain(true);
            if (next && back)
                next = next->nextItemInFocusChain(false);
            if (!next || next == place)
                return false;
            next->forceActiveFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    };

} // namespace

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

void AccessibleAnnouncer::describeChoice(QQuickItem* control, ChoiceKind kind, const QString& stateProperty)
{
    ChoiceAccessible::takeOver(control,
        kind == Toggle ? ChoiceAccessible::Kind::Toggle : ChoiceAccessible::Kind::Option, stateProperty.toUtf8());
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

void AccessibleAnnouncer::describeDialog(QObject* popup, const QString& description)
{
    QQuickItem* dialog = popupItemOf(popup);
    QQmlContext* context = popup ? qmlContext(popup) : nullptr;
    if (!dialog || !context)
        return;
    QQmlProperty(dialog, QStringLiteral("Accessible.description"), context).write(description);
}

QQuickItem* AccessibleAnnouncer::firstLandingPlace(QQuickItem* root)
{
    if (!root)
        return nullptr;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (!shown(child))
            continue;
        if (QAccessibleInterface* iface = interfaceOf(child)) {
            if (named(iface) && (iface->role() == QAccessible::Heading || isControl(child)))
                return child;
        }
        if (QQuickItem* found = firstLandingPlace(child))
            return found;
    }
    return nullptr;
}

void AccessibleAnnouncer::land(QQuickItem* item)
{
    // A heading takes the focus too (a reader starts there and Tabs on from it); it is no Tab stop
    // of its own, so Qt tells no reader of it: the focus event is sent here.
    TabOnFromHere::give(item);
    item->forceActiveFocus(Qt::OtherFocusReason);
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

QQuickItem* AccessibleAnnouncer::screenShown(QQuickItem* screen)
{
    // Only for a screen reader: without one the keys stay where the screens have always put them.
    if (!screen || !QAccessible::isActive() || !screen->window())
        return nullptr;
    QQuickWindow* window = screen->window();
    if (!window->property(kWatched).toBool()) {
        window->setProperty(kWatched, true);
        // Every control that takes the focus is, for each screen that holds it, the place to come
        // back to: a push gives the new page the focus before anyone hears of the push.
        connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window] {
            QQuickItem* focused = window->activeFocusItem();
            if (!focused || !isControl(focused))
                return;
            m_screens.removeAll(nullptr);
            QAccessibleInterface* iface = interfaceOf(focused);
            const QString name = iface ? iface->text(QAccessible::Name) : QString();
            for (const QPointer<QQuickItem>& shownScreen : std::as_const(m_screens)) {
                if (!inside(focused, shownScreen))
                    continue;
                // The control the reader was on went with a reload of its list, and the list gave
                // the focus to another: it goes back to the same control made anew, once.
                const LeftControl left = leftControls().value(shownScreen);
                if (!m_leftFrom.value(shownScreen) && !left.objectName.isEmpty()
                    && (left.objectName != focused->objectName() || left.name != name)) {
                    leftControls().remove(shownScreen);
                    if (QPointer<QQuickItem> again = sameControl(shownScreen, left.objectName, left.name)) {
                        QMetaObject::invokeMethod(this, [again] { if (again) land(again); }, Qt::QueuedConnection);
                        return;
                    }
                    // Not made yet: a list makes the rows in view as it lays itself out for the
                    // next frame; after that frame, once more.
                    const QPointer<QQuickItem> screenAt = shownScreen.data();
                    auto once = std::make_shared<QMetaObject::Connection>();
                    *once = connect(window, &QQuickWindow::frameSwapped, this, [once, screenAt, left] {
                        QObject::disconnect(*once);
                        if (!screenAt)
                            return;
                        if (QQuickItem* again = sameControl(screenAt, left.objectName, left.name))
                            land(again);
                    }, Qt::QueuedConnection);
                }
            }
            for (const QPointer<QQuickItem>& shownScreen : std::as_const(m_screens)) {
                if (inside(focused, shownScreen)) {
                    m_leftFrom.insert(shownScreen.data(), focused);
                    leftControls().insert(shownScreen.data(),
                        LeftControl { focused->objectName(), name });
                }
            }
        });
    }
    m_screens.removeAll(nullptr);
    for (auto it = m_leftFrom.begin(); it != m_leftFrom.end();) {
        if (!m_screens.contains(it.key())) {
            leftControls().remove(it.key());
            it = m_leftFrom.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_screens.contains(screen))
        m_screens.append(screen);

    QQuickItem* focused = window->activeFocusItem();
    QQuickItem* target = nullptr;
    const QPointer<QQuickItem> back = m_leftFrom.value(screen);
    const LeftControl left = leftControls().value(screen);
    if (back && shown(back) && inside(back, screen))
        target = back;
    else if (!left.objectName.isEmpty())
        target = sameControl(screen, left.objectName, left.name);
    if (!target && focused && inside(focused, screen) && focused != screen && isControl(focused))
        target = focused;
    if (!target)
        target = chosenControl(screen);
    if (!target)
        target = firstLandingPlace(screen);
    if (target)
        land(target);
    return target;
}

bool AccessibleAnnouncer::holdsReaderFocus(QQuickItem* area) const
{
    if (!area || !QAccessible::isActive() || !area->window())
        return false;
    const QQuickItem* focused = area->window()->activeFocusItem();
    return focused && inside(focused, area);
}

void AccessibleAnnouncer::contentArrived(QQuickItem* item)
{
    if (item && QAccessible::isActive() && shown(item))
        land(item);
}

void AccessibleAnnouncer::popupOpening(QObject* popup)
{
    QQuickItem* holder = popupItemOf(popup);
    if (!holder || !holder->window())
        return;
    QQuickItem* focused = holder->window()->activeFocusItem();
    if (focused && !inside(focused, holder))
        m_openedFrom.insert(popup, focused);
}

void AccessibleAnnouncer::popupOpened(QObject* popup)
{
    QQuickItem* holder = popupItemOf(popup);
    if (!holder || !QAccessible::isActive() || !holder->window())
        return;
    QQuickItem* focused = holder->window()->activeFocusItem();
    if (focused && focused != holder && inside(focused, holder) && isControl(focused)) {
        // Something inside took the focus already (a form's first field): say where it is.
        QAccessibleEvent event(focused, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
        return;
    }
    QQuickItem* target = chosenControl(holder);
    if (!target)
        target = firstLandingPlace(holder);
    if (target)
        land(target);
}

void AccessibleAnnouncer::popupClosed(QObject* popup)
{
    const QPointer<QQuickItem> back = m_openedFrom.take(popup);
    if (!back || !shown(back) || !QAccessible::isActive())
        return;
    land(back);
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
    // Told from the item's own change handler, which may run before its Accessible.selected
    // binding has followed: a reader's cache would keep the state from before. Said once every
    // binding has settled.
    QMetaObject::invokeMethod(this, [item = QPointer<QQuickItem>(item)] {
        if (item)
            tellSelection(item);
    }, Qt::QueuedConnection);
}

void AccessibleAnnouncer::tellSelection(QQuickItem* item)
{
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    // The bridge passes no selected change on to AT-SPI clients on this Qt: said there too.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item))
        sendAtSpiStateChange(accessible, QStringLiteral("selected"), accessible->state().selected);
}

} // namespace morvi
