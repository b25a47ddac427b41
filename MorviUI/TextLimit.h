#pragma once

// The limit of a multi-line box in user-perceived characters, kept before any text goes in. A
// text area takes a whole key or paste and could only be cut afterwards: putting the cut text back
// moves the cursor to the start (later keys land there in reverse and the last character goes),
// and a large paste is laid out in full first, which holds the window for seconds. Here what is
// typed, pasted (Ctrl+V, Shift+Insert, the selection's middle click) or committed by an input
// method is cut to what fits at the insertion point before the box sees it: only whole characters
// go in, nothing already written changes, the cursor ends after what went in.
//
//     TextArea {
//         id: box
//         Keys.onPressed: event => event.accepted = limit.keyPressed(event.key, event.modifiers,
//                                                                    event.text, event.matches(StandardKey.Paste))
//         TextLimit { id: limit; target: box; maximumCharacters: 2000 }
//     }
//
// The kit's MorviTextArea does exactly this; boxes use it rather than wiring their own. Keys come
// through the box's Keys handler, so a screen's own key handlers (Return to send) see them first.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi {

class TextLimit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The text area (a TextEdit) kept within the limit.
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged FINAL)
    /// The most user-perceived characters the box holds; 0 or less for no limit.
    Q_PROPERTY(int maximumCharacters READ maximumCharacters WRITE setMaximumCharacters NOTIFY maximumCharactersChanged FINAL)

public:
    explicit TextLimit(QObject* parent = nullptr) : QObject(parent) { }

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    int maximumCharacters() const { return m_maximum; }
    void setMaximumCharacters(int maximum);

    /// A key the box is about to handle. True when it was handled here (a paste, or typed text
    /// that does not fit whole, cut to what fits); false lets the box handle it as usual.
    Q_INVOKABLE bool keyPressed(int key, int modifiers, const QString& text, bool isPaste);

    /// How many UTF-16 units of `inserted` go in when it replaces [from, to) of `text` in a box of
    /// at most `maximum` characters (no limit when 0 or less): whole characters, as many as fit.
    static qsizetype fittingLength(QStringView text, qsizetype from, qsizetype to, QStringView inserted, qsizetype maximum);

Q_SIGNALS:
    void targetChanged();
    void maximumCharactersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editable() const;
    /// Puts what fits of `inserted` in place of the selection (or at `at`, replacing nothing) and
    /// the cursor after it.
    void insertBounded(const QString& inserted, std::optional<int> at = std::nullopt);
    bool inputMethodEvent(QEvent* event);

    QPointer<QQuickItem> m_target;
    int m_maximum = 0;
    bool m_forwarding = false;
};

} // namespace morvi
