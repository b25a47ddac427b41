/*
 * Describes ordinary text fields to assistive technology, reading the field's properties and
 * calling its methods by name. The factory, registered once, makes an interface for a text field
 * and declines password fields. Text, length and offset limits all go through fieldText(), so a
 * field that becomes a password field later yields bullets of the same length and its offsets keep
 * their meaning. Queries about the field fetch the item anew and give empty answers once it is
 * gone.
 */
#include "MorviUI/TextFieldAccessible.h"

#include "MorviUI/PasswordFieldAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

#include <algorithm>

namespace morvi {

namespace {

    // A null answer makes Qt go on to the next factory, so an object declined here can still get
    // an interface elsewhere.
    QAccessibleInterface* textFieldFactory(const QString&, QObject* object)
    {
        // Asked once for each class of the object, most derived first: the answer is the same.
        if (!object || !object->inherits("QQuickTextField") || PasswordFieldAccessible::isPasswordField(object))
            return nullptr;
        // The cast relies on the class test above: a QQuickTextField is a QQuickItem.
        return new TextFieldAccessible(static_cast<QQuickItem*>(object));
    }

} // namespace

void TextFieldAccessible::installFactory()
{
    // The initialiser of a function's static runs once, so later calls register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(&textFieldFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TextFieldAccessible::TextFieldAccessible(QQuickItem* field)
    : ItemAccessible(field)
{
}

QString TextFieldAccessible::fieldText() const
{
    QQuickItem* field = item();
    if (!field)
        return {};
    const QString text = field->property("text").toString();
    // A field made a password field after this interface was made for it still never gives its
    // text away.
    return PasswordFieldAccessible::isPasswordField(field) ? QString(text.size(), QChar(0x2022)) : text;
}

QString TextFieldAccessible::text(QAccessible::Text type) const
{
    QQuickItem* field = item();
    if (!field)
        return {};
    const QObject* accessible = attachedAccessible();
    switch (type) {
    case QAccessible::Name: {
        // A non-empty name on the attached object wins; otherwise the placeholder serves, so a
        // field with only a placeholder still has a name.
        const QString name = accessible ? accessible->property("name").toString() : QString();
        return name.isEmpty() ? field->property("placeholderText").toString() : name;
    }
    case QAccessible::Description:
        return accessible ? accessible->property("description").toString() : QString();
    case QAccessible::Value:
        return fieldText();
    default:
        return {};
    }
}

QAccessible::State TextFieldAccessible::state() const
{
    QAccessible::State state;
    QQuickItem* field = item();
    if (!field)
        return state;
    state.readOnly = field->property("readOnly").toBool();
    state.editable = !state.readOnly;
    state.selectableText = true;
    state.focusable = true;
    state.focused = field->hasActiveFocus();
    state.disabled = !field->isEnabled();
    state.invisible = !field->isVisible();
    return state;
}

void* TextFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Both interfaces are further base classes, each with an address that may differ from this.
    // The caller gets a bare void*, so the exact base must be chosen here.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return ItemAccessible::interface_cast(type);
}

QString TextFieldAccessible::text(int startOffset, int endOffset) const
{
    // Fetched once, so that the length used for clamping belongs to the text being cut. With
    // "hello", (1, 3) gives "el", (3, -1) gives "lo" and (4, 2) gives an empty string.
    const QString all = fieldText();
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int TextFieldAccessible::characterCount() const
{
    return int(fieldText().size());
}

int TextFieldAccessible::cursorPosition() const
{
    QQuickItem* field = item();
    return field ? field->property("cursorPosition").toInt() : 0;
}

void TextFieldAccessible::setCursorPosition(int position)
{
    // A position past the end lands after the last character: 9 in a text of 5 becomes 5.
    if (QQuickItem* field = item())
        field->setProperty("cursorPosition", std::clamp(position, 0, characterCount()));
}

void TextFieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    QQuickItem* field = item();
    // Both offsets are already 0 here, so a caller that ignores the count still gets an empty
    // range.
    if (!field || selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = field->property("selectionStart").toInt();
    *endOffset = field->property("selectionEnd").toInt();
}

int TextFieldAccessible::selectionCount() const
{
    QQuickItem* field = item();
    // Equal start and end mean that nothing is selected, so the count is 0 or 1 and the only valid
    // index is 0.
    return field && field->property("selectionStart").toInt() != field->property("selectionEnd").toInt() ? 1 : 0;
}

void TextFieldAccessible::addSelection(int startOffset, int endOffset)
{
    // One selection only: a new one takes the place of the old.
    setSelection(0, startOffset, endOffset);
}

void TextFieldAccessible::removeSelection(int selectionIndex)
{
    if (QQuickItem* field = item(); field && selectionIndex == 0)
        QMetaObject::invokeMethod(field, "deselect");
}

void TextFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    QQuickItem* field = item();
    if (!field || selectionIndex != 0)
        return;
    // Each end is clamped by itself: with 5 characters, (-2, 9) becomes (0, 5).
    const int count = characterCount();
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, std::clamp(startOffset, 0, count)),
        Q_ARG(int, std::clamp(endOffset, 0, count)));
}

QRect TextFieldAccessible::characterRect(int offset) const
{
    QQuickItem* field = item();
    // The offset must be below the count because the caret after the character is asked for too:
    // with 5 characters, offset 4 uses positions 4 and 5. The window is needed for the step to
    // screen coordinates.
    if (!field || !field->window() || offset < 0 || offset >= characterCount())
        return {};
    QRectF start;
    QRectF end;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, start), Q_ARG(int, offset));
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, end), Q_ARG(int, offset + 1));
    // From the caret before the character to the caret after it, on the character's line.
    const QRectF local(start.left(), start.top(), std::max<qreal>(end.left() - start.left(), 1), start.height());
    // The caret rectangles are in the field's own coordinates, while accessibility clients expect
    // the screen's: the item maps to the scene, then the window maps the scene to the screen.
    const QRectF scene = field->mapRectToScene(local);
    return QRect(field->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

int TextFieldAccessible::offsetAtPoint(const QPoint& point) const
{
    // The character whose box holds the point; a field holds a line of at most a few hundred.
    const int count = characterCount();
    // Goes from the first character on, so where rounded boxes overlap the lower offset wins. The
    // point is in screen coordinates, as are the boxes.
    for (int offset = 0; offset < count; ++offset) {
        if (characterRect(offset).contains(point))
            return offset;
    }
    return -1;
}

QString TextFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run over the whole text: the field draws it all in one font and colour.
    const int count = characterCount();
    // An offset equal to the count is accepted, since the cursor can stand after the last
    // character; in an empty field 0 is the only valid one.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

// Acts on the focus action alone; other names are ignored.
void TextFieldAccessible::doAction(const QString& actionName)
{
    // A screen reader moves the focus to the field with this one (its grab of the focus).
    if (actionName == setFocusAction()) {
        if (QQuickItem* field = item())
            field->forceActiveFocus(Qt::OtherFocusReason);
    }
}

} // namespace morvi
