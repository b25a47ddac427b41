/*
 * Drives a text box through a table of typing, pasting, Shift+Return and input-method cases around
 * its limit, checking that input which does not fit is refused and that the text outside the
 * selection stays. Each case resets the text and selection, performs one kind of input on the
 * focused box, then compares text, cursor and stored value. The limit counts characters as a
 * reader sees them, while positions count UTF-16 units, so a full box can hold more units than its
 * limit.
 */
#include "support/BoundedTextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQuickWindow>
#include <QTest>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace morvi::test {

namespace {

enum class Action { Type, Paste, ShiftReturn, InputMethod };

// Positions are in UTF-16 units; equal selectionStart and selectionEnd mean a bare cursor. The
// expected cursor can lie beyond the limit when a character takes several units.
struct Case {
    const char* name;
    QString before;
    int selectionStart;
    int selectionEnd;
    Action action;
    QString input;
    QString after;
    int cursor;
};

// Long texts are told apart by their length and their ends.
std::string shortly(const QString& text)
{
    if (text.size() <= 40)
        return text.toStdString();
    // The full box used below ends in digits, which fall within the last 20 units shown, so a lost
    // tail is visible in the message.
    return QStringLiteral("%1 units: \"%2…%3\"").arg(text.size()).arg(text.left(12), text.right(20)).toStdString();
}

// One key event per character as the reader sees it: an emoji keyboard sends a family whole.
void typeKeys(QQuickWindow* window, const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype end = 0;
    // toNextBoundary() gives -1 once the text is used up, so empty text sends nothing. The emoji
    // family followed by "b" is 9 units with boundaries at 8 and 9: two key events, not nine.
    while ((end = finder.toNextBoundary()) != -1) {
        const QString character = text.mid(start, end - start);
        const QChar first = character.front();
        // Qt's key codes for ASCII letters and digits equal the uppercase character, so 'x'
        // becomes Key_X. Other characters go out as Key_unknown and are carried by the event's
        // text.
        const Qt::Key key = first.isLetterOrNumber() && first.unicode() < 128 ? Qt::Key(first.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, character, Qt::NoModifier);
        start = end;
    }
}

} // namespace

void expectBoxBoundedBeforeInsertion(QmlTestHarness& qml, QQuickItem* box, int limit, const std::function<QString()>& stored)
{
    ASSERT_TRUE(box);
    const auto a = [](int n) { return QString(n, u'a'); };
    const int l = limit;
    // The table needs a limit of at least 10: one case puts the cursor at 10 in a full box, and
    // lengths such as l - 7 must not go negative.
    const QString full = a(l - 5) + QStringLiteral("12345");
    // Three emoji of 2 units each and two zero-width joiners: 8 units, one visible character.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString accented = QStringLiteral("e\u0301");
    const int familySize = int(family.size());
    // With a limit of 100, typing XYZ into 98 letters at position 5 lets X and Y in and refuses Z:
    // 5 + 2 + 93 = 100, cursor at 7. Pasting over the last 5 of 100 frees 5 places, so XYZUVW
    // loses only its W.
    const Case cases[] = {
        { "typed at the end of a full box", full, l, l, Action::Type, QStringLiteral("XYZ"), full, l },
        { "typed in the middle of a full box", full, 10, 10, Action::Type, QStringLiteral("XYZ"), full, 10 },
        { "typed in the middle with room for two", a(l - 2), 5, 5, Action::Type, QStringLiteral("XYZ"),
            a(5) + QStringLiteral("XY") + a(l - 7), 7 },
        { "a typed emoji family with room for one", a(l - 1), l - 1, l - 1, Action::Type, family + QStringLiteral("b"),
            a(l - 1) + family, l - 1 + familySize },
        { "a typed emoji into a full box", a(l - 1) + family, l - 1 + familySize, l - 1 + familySize, Action::Type, smile,
            a(l - 1) + family, l - 1 + familySize },
        { "Shift+Return in a full box", full, 3, 3, Action::ShiftReturn, {}, full, 3 },
        { "pasted at the end with room for three", a(l - 3), l - 3, l - 3, Action::Paste, QStringLiteral("bcdefg"),
            a(l - 3) + QStringLiteral("bcd"), l },
        { "pasted in the middle of a full box", full, 7, 7, Action::Paste, QStringLiteral("XYZ"), full, 7 },
        { "pasted in the middle with room for two", a(l - 2), 3, 3, Action::Paste, QStringLiteral("bcdef"),
            a(3) + QStringLiteral("bc") + a(l - 5), 5 },
        { "pasted over a selection", full, l - 5, l, Action::Paste, QStringLiteral("XYZUVW"),
            a(l - 5) + QStringLiteral("XYZUV"), l },
        { "a pasted letter keeps its combining mark", a(l - 1), l - 1, l - 1, Action::Paste, accented + QStringLiteral("f"),
            a(l - 1) + accented, l - 1 + 2 },
        { "a pasted emoji family goes in whole", a(l - 2), l - 2, l - 2, Action::Paste, QStringLiteral("b") + family + QStringLiteral("c"),
            a(l - 2) + QStringLiteral("b") + family, l - 1 + familySize },
        { "a paste of a million characters into an empty box", QString(), 0, 0, Action::Paste, QString(1'000'000, u'x'),
            QString(l, u'x'), l },
        { "an input method's text with room for one", a(l - 1), 2, 2, Action::InputMethod, QStringLiteral("XYZ"),
            a(2) + QStringLiteral("X") + a(l - 3), 3 },
    };
    QQuickWindow* window = qml.window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setProperty("text", c.before);
        // requestActivate() only asks the window system, so focus is asserted after settling;
        // without focus the input would miss the box.
        window->requestActivate();
        box->forceActiveFocus();
        QMetaObject::invokeMethod(box, "select", Q_ARG(int, c.selectionStart), Q_ARG(int, c.selectionEnd));
        qml.settle();
        ASSERT_TRUE(box->hasActiveFocus());
        switch (c.action) {
        case Action::Type:
            typeKeys(window, c.input);
            break;
        case Action::Paste:
            QGuiApplication::clipboard()->setText(c.input);
            QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
            break;
        case Action::ShiftReturn:
            QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
            break;
        case Action::InputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(c.input);
            QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
            break;
        }
        }
        qml.settle();
        const QString text = box->property("text").toString();
        // Compared inside EXPECT_TRUE so that a failure prints the shortened texts instead of the
        // whole strings.
        EXPECT_TRUE(text == c.after) << "got " << shortly(text) << ", expected " << shortly(c.after);
        EXPECT_EQ(box->property("cursorPosition").toInt(), c.cursor);
        // Checked against the box's actual text, not c.after, so a stored value that drifts from
        // the box is reported separately from a wrong box.
        EXPECT_TRUE(stored() == text) << "stored " << shortly(stored());
    }
    // The clipboard outlives this function and still holds the million characters of the last
    // paste case.
    QGuiApplication::clipboard()->clear();
}

} // namespace morvi::test
