#pragma once

// What a screen reader is told about a button that stands for a choice: a tab or destination that
// is the one shown, or an option of a segmented row that is the one chosen, or a toggle (a like)
// that is on. Qt Quick 6.4 shows every such button as a plain push button, whatever role its QML
// asks for (the button gives itself its own role again as accessibility starts), and a screen
// reader speaks no "selected", "checked" or "pressed" for a push button. A tab is told as an option
// too: the desktop's screen reader says which page tab has the focus, but never which one is
// selected, while it says "selected" for the chosen one of a group of options. A toggle is a
// toggle button, "pressed" while on (checked): a checkable button to Qt, and to AT-SPI the toggle button
// Qt 6.4's bridge has no role for (AtSpiRole answers for it). Here the button keeps the role its
// kind says, its state is read from the owner's own property, and every change of that property
// is told to a listening reader; its press is the owner's Accessible.onPressAction and an option's
// toggle its Accessible.onToggleAction.
//
// A control takes it over by calling AccessibleAnnouncer.describeChoice(control, kind, property)
// as it is completed.

#include "MorviUI/AtSpiRole.h"
#include "MorviUI/ItemAccessible.h"

#include <QByteArray>

namespace morvi {

class ChoiceAccessible final : public ItemAccessible, public QAccessibleActionInterface, public AtSpiRole {
public:
    enum class Kind {
        Option, // a radio button, checked (and selected) while it is the one chosen
        Toggle, // a toggle button, checked (spoken as pressed) while it is on
    };

    ChoiceAccessible(QQuickItem* control, Kind kind, QByteArray stateProperty);

    /// Puts this interface in the place of Qt Quick's for the control, its state the control's
    /// boolean property `stateProperty`, and tells a listening reader whenever that changes.
    static void takeOver(QQuickItem* control, Kind kind, const QByteArray& stateProperty);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    unsigned atSpiRole() const override;
    QString atSpiRoleName() const override;

private:
    bool on() const;

    Kind m_kind;
    QByteArray m_stateProperty;
};

} // namespace morvi
