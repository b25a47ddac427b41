#pragma once

// What a screen reader is told about the kit's drop-down list. Qt Quick shows a combo box as a box
// whose value is only the text of a child, with no word of whether its list is open. Here the box
// says its choice as its value (and its description), that it is expandable, and whether its list
// is expanded; its press is the owner's Accessible.onPressAction.
//
// The box takes it over by calling AccessibleAnnouncer.describeDropDown(box) as it is completed,
// and says AccessibleAnnouncer.dropDownToggled(box) as its list opens or closes.

#include "MorviUI/ItemAccessible.h"

namespace morvi {

class ComboBoxAccessible final : public ItemAccessible, public QAccessibleActionInterface {
public:
    explicit ComboBoxAccessible(QQuickItem* box);

    /// Puts this interface in the place of Qt Quick's for the box.
    static void takeOver(QQuickItem* box);
    /// Tells a listening screen reader that the box's list opened or closed.
    static void listShownOrHidden(QQuickItem* box);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override { return QAccessible::ComboBox; }
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QQuickItem* box() const { return item(); }
    bool expanded() const;
};

} // namespace morvi
