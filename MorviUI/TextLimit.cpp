#include "MorviUI/TextLimit.h"

#include "MorviUI/GraphemeText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace morvi {

namespace {

// What a key inserts into a multi-line box, as the box's own key handling decides: Return and
// Enter (alone or with Shift) a line break; otherwise the key's text when it is acceptable input
// (printable, a format character, a private-use one, a whole surrogate pair, a tab), except with
// Ctrl or Ctrl+Shift, which are commands.
QString insertedByKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return held == Qt::NoModifier || held == Qt::ShiftModifier ? QStringLiteral("\n") : QString();
    if (text.isEmpty())
        return {};
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return text;
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier))
        return {};
    const bool pair = first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
    if (first.isPrint() || first.category() == QChar::Other_PrivateUse || pair || first == u'\t')
        return text;
    return {};
}

} // namespace

void TextLimit::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    Q_EMIT targetChanged();
}

void TextLimit::setMaximumCharacters(int maximum)
{
    if (m_maximum == maximum)
        return;
    m_maximum = maximum;
    Q_EMIT maximumCharactersChanged();
}

qsizetype TextLimit::fittingLength(QStringView text, qsizetype from, qsizetype to, QStringView inserted, qsizetype maximum)
{
    if (maximum <= 0)
        return inserted.size();
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    const qsizetype kept = GraphemeText::count(text.left(from)) + GraphemeText::count(text.mid(to));
    return GraphemeText::prefixLength(inserted, maximum - kept);
}

bool TextLimit::editable() const
{
    return m_target && !m_target->property("readOnly").toBool() && m_target->isEnabled();
}

bool TextLimit::keyPressed(int key, int modifiers, const QString& text, bool isPaste)
{
    if (!editable() || m_maximum <= 0)
        return false;
    if (isPaste) {
        // The box would take the whole clipboard and lay it out before anything could cut it.
        insertBounded(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        return true;
    }
    const QString inserted = insertedByKey(key, Qt::KeyboardModifiers(modifiers), text);
    if (inserted.isEmpty())
        return false;
    const QString current = m_target->property("text").toString();
    const int start = m_target->property("selectionStart").toInt();
    const int end = m_target->property("selectionEnd").toInt();
    if (fittingLength(current, start, end, inserted, m_maximum) == inserted.size())
        return false; // fits whole: the box types it as it always does
    insertBounded(inserted);
    return true;
}

void TextLimit::insertBounded(const QString& inserted, std::optional<int> at)
{
    if (!m_target)
        return;
    auto* document = m_target->property("textDocument").value<QQuickTextDocument*>();
    QTextDocument* text = document ? document->textDocument() : nullptr;
    if (!text)
        return;
    const QString current = m_target->property("text").toString();
    const int start = at ? *at : m_target->property("selectionStart").toInt();
    const int end = at ? *at : m_target->property("selectionEnd").toInt();
    const qsizetype fitting = fittingLength(current, start, end, inserted, m_maximum);
    // Nothing fits: nothing changes, not even a selection that the text would have replaced.
    if (fitting == 0)
        return;
    QTextCursor cursor(text);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(inserted.left(fitting)); // one undo step with the selection it replaces
    m_target->setProperty("cursorPosition", int(start + fitting));
}

bool TextLimit::inputMethodEvent(QEvent* event)
{
    auto* input = static_cast<QInputMethodEvent*>(event);
    const QString commit = input->commitString();
    if (commit.isEmpty())
        return false;
    const QString current = m_target->property("text").toString();
    const int cursor = m_target->property("cursorPosition").toInt();
    int start = m_target->property("selectionStart").toInt();
    int end = m_target->property("selectionEnd").toInt();
    if (input->replacementLength() > 0) {
        start = cursor + input->replacementStart();
        end = start + input->replacementLength();
    }
    const qsizetype fitting = fittingLength(current, start, end, commit, m_maximum);
    if (fitting == commit.size())
        return false;
    // The same event with the committed text cut to what fits; the preedit stays as it was.
    QInputMethodEvent cut(input->preeditString(), input->attributes());
    cut.setCommitString(commit.left(fitting), input->replacementStart(), input->replacementLength());
    m_forwarding = true;
    QCoreApplication::sendEvent(m_target, &cut);
    m_forwarding = false;
    return true;
}

bool TextLimit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target || m_forwarding || m_maximum <= 0 || !editable())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::InputMethod:
        return inputMethodEvent(event);
    case QEvent::MouseButtonRelease: {
        // A middle click pastes the selection where it lands, where the platform has one.
        auto* mouse = static_cast<QMouseEvent*>(event);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection())
            break;
        int at = 0;
        const QPointF point = mouse->position();
        QMetaObject::invokeMethod(m_target, "positionAt", Q_RETURN_ARG(int, at), Q_ARG(qreal, point.x()), Q_ARG(qreal, point.y()));
        insertBounded(clipboard->text(QClipboard::Selection), at);
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morvi
