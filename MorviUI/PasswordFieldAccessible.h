#pragma once

// What a screen reader is told about a password field. Qt Quick names no password field at all,
// whatever `Accessible.name` says (so that a name can never give its text away), which leaves the
// reader with an unnamed edit box. Fields with a password echo mode are shown here by their
// placeholder (the app's label for them, in its language), as an editable text that says it is a
// password field, with bullets for a value: never the text typed.
//
// A password field takes it over by calling AccessibleAnnouncer.describePasswordField(field) as it
// is completed, before a screen reader has asked about it.

#include "MorviUI/ItemAccessible.h"

namespace morvi {

class PasswordFieldAccessible final : public ItemAccessible {
public:
    explicit PasswordFieldAccessible(QQuickItem* field);

    /// Puts this interface in the place of Qt Quick's for the field, if it is a password field.
    static void takeOver(QQuickItem* field);
    static bool isPasswordField(const QObject* object);

    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;

private:
    QQuickItem* field() const { return item(); }
};

} // namespace morvi
