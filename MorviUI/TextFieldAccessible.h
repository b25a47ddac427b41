#pragma once

// What a screen reader is told about a one-line text field. Qt Quick 6.4 gives every field's text
// attributes an empty range (from 0 to 0, wherever it is asked), and the desktop's screen reader
// reads a line only by those ranges: a field holding "dragon" was heard by its name and, at most,
// its hint, never by what it holds. Here a field's text, caret and selection are read from the
// field itself, and its text is one run of attributes from its start to its end.
//
// Every Qt Quick TextField but a password field (which PasswordFieldAccessible shows as bullets)
// gets this interface once installFactory() has run, from the first time anything asks for one,
// so a reader never meets the field under another identity.

#include "MorviUI/ItemAccessible.h"

namespace morvi {

class TextFieldAccessible final : public ItemAccessible,
                                  public QAccessibleTextInterface,
                                  public QAccessibleActionInterface {
public:
    explicit TextFieldAccessible(QQuickItem* field);

    /// Has Qt make this interface for every text field from now on. Once a process, at start:
    /// an accessibility factory is the whole process's.
    static void installFactory();

    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    QStringList actionNames() const override { return { setFocusAction() }; }
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QString fieldText() const;
};

} // namespace morvi
