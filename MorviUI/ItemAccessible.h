#pragma once

// The part every interface the kit puts in place of Qt Quick's shares: one item with no children
// of its own, placed in the tree under the nearest ancestor a screen reader knows (or the window),
// at the item's place on the screen. Subclasses say its role, text and state.

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>

#include <utility>

namespace morvi {

class ItemAccessible : public QAccessibleObject {
public:
    explicit ItemAccessible(QQuickItem* item);

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QWindow* window() const override;
    QRect rect() const override;

protected:
    /// The item, or null once it is gone.
    QQuickItem* item() const;
    /// What the item's QML wrote under `Accessible` (its name, its actions), or null.
    QObject* attachedAccessible() const;

    /// Registers a `Kind` for the item in the place of the interface Qt Quick gave it, unless the
    /// item has one already.
    template <typename Kind, typename... Arguments>
    static void install(QQuickItem* item, Arguments&&... arguments)
    {
        QAccessibleInterface* current = QAccessible::queryAccessibleInterface(item);
        if (current && dynamic_cast<Kind*>(current))
            return;
        if (current)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        QAccessible::registerAccessibleInterface(new Kind(item, std::forward<Arguments>(arguments)...));
    }
};

} // namespace morvi
