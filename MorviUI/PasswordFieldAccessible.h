#pragma once

// What a screen reader is told about a password field. Qt Quick names no password field at all,
// whatever `Accessible.name` says (so that a name can never give its text away), which leaves the
// reader with an unnamed edit box. Fields with a password echo mode are shown here by their
// placeholder (the app's label for them, in its language), as an editable text that says it is a
// password field, with bullets for a value and for its text: never the text typed. A reader (and a
// test over the bus) can still tell how many characters it holds and where the cursor is.
//
// A password field takes it over by calling AccessibleAnnouncer.describePasswordField(field) as it
// is completed, before a screen reader has asked about it.

#include "MorviUI/ItemAccessible.h"

namespace morvi {

class PasswordFieldAccessible final : public ItemAccessible, public QAccessibleTextInterface {
public:
    explicit PasswordFieldAccessible(QQuickItem* field);

    /// Puts this interface in the place of Qt Quick's for the field, if it is a password field.
    static void takeOver(QQuickItem* field);
    static bool isPasswordField(const QObject* object);

    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The text, as bullets; it cannot be selected or read by parts any other way.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return {};
    }

private:
    QQuickItem* field() const { return item(); }
};

} // namespace morvi
