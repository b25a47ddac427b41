/*
 * Loads a QML document into a shown window, sends it mouse, key and wheel events, and reads back
 * items, pixels and Qt warnings. Both ways of loading end in place(), which takes over the created
 * object and sets the window that input, settle() and grab() work on, so a load comes before any
 * input. Problems are raised as non-fatal gtest failures: the test goes on, and a caller has to
 * check a returned null itself. Warnings sit in a list shared by the whole process, of which a
 * harness keeps only its starting index.
 */
#include "support/QmlTestHarness.h"

#include "support/QtWarnings.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace morvi::test {

QmlTestHarness::QmlTestHarness()
    : m_firstWarning(qtWarningCount())
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QmlTestHarness::~QmlTestHarness()
{
    // Hidden while it still exists: for a Window root, m_window points at the object m_root is
    // about to delete. The engine goes last because the objects created in it use it until they
    // are gone.
    if (m_window)
        m_window->hide();
    m_root.reset();
    m_ownWindow.reset();
    m_engine.reset();
    // Runs the deletions still queued by deleteLater(), so that a warning they print can still
    // meet an expectation before the unmet ones are taken below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString& missing : takeUnmetQtWarnings())
        ADD_FAILURE() << "expected a Qt warning containing: " << missing.toStdString();
}

QQuickItem* QmlTestHarness::load(const QString& qml, QSize size, const QVariantMap& properties)
{
    static const QRegularExpression importLine(QStringLiteral("^\\s*import\\s"), QRegularExpression::MultilineOption);
    const QString text = importLine.match(qml).hasMatch() ? qml : QStringLiteral("import QtQuick\n") + qml;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The text goes through a file of its own: Qt 6.8 refuses a document with an inline component
    // given as data under a URL where no file is (it looks the inline type up at that URL), and
    // one name per document keeps the engine from reusing an earlier document's compilation.
    if (!m_documents.isValid()) {
        ADD_FAILURE() << "no folder for the QML documents: " << m_documents.errorString().toStdString();
        return nullptr;
    }
    QFile file(m_documents.filePath(QStringLiteral("document-%1.qml").arg(++m_documentCount)));
    // The size compared is in UTF-8 bytes, not characters ("é" is one character but two bytes),
    // and flush() brings out a write error that buffering would hide until close().
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size() || !file.flush()) {
        ADD_FAILURE() << "could not write " << file.fileName().toStdString() << ": " << file.errorString().toStdString();
        return nullptr;
    }
    file.close();
    return loadUrl(QUrl::fromLocalFile(file.fileName()), size, properties);
#else
    QQmlComponent component(m_engine.get());
    component.setData(text.toUtf8(), QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    if (component.isError()) {
        ADD_FAILURE() << "QML did not load: " << component.errorString().toStdString();
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(properties);
    if (!object) {
        ADD_FAILURE() << "QML did not create: " << component.errorString().toStdString();
        return nullptr;
    }
    return place(object, size);
#endif
}

QQuickItem* QmlTestHarness::loadUrl(const QUrl& url, QSize size, const QVariantMap& properties)
{
    // A local file is compiled before the constructor returns, so isError() already gives the
    // final answer on the next line.
    QQmlComponent component(m_engine.get(), url, QQmlComponent::PreferSynchronous);
    if (component.isError()) {
        ADD_FAILURE() << "QML did not load: " << component.errorString().toStdString();
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(properties);
    if (!object) {
        ADD_FAILURE() << "QML did not create: " << component.errorString().toStdString();
        return nullptr;
    }
    return place(object, size);
}

QQuickItem* QmlTestHarness::place(QObject* object, QSize size)
{
    // Owned from here on, so the object is freed even when it turns out to be neither an Item nor
    // a Window.
    m_root.reset(object);
    QQuickItem* rootItem = nullptr;
    if (auto* window = qobject_cast<QQuickWindow*>(object)) {
        m_window = window;
        rootItem = window->contentItem();
    } else if (auto* item = qobject_cast<QQuickItem*>(object)) {
        m_ownWindow = std::make_unique<QQuickWindow>();
        m_window = m_ownWindow.get();
        // This sets the visual parent only; m_root still owns the item. The size is set once, so
        // the item does not follow a later resize of the window.
        item->setParentItem(m_window->contentItem());
        item->setSize(QSizeF(size));
        rootItem = item;
    } else {
        ADD_FAILURE() << "the root object is neither an Item nor a Window";
        return nullptr;
    }
    m_window->resize(size);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window, 2000))
        ADD_FAILURE() << "the test window was never exposed";
    settle();
    return rootItem;
}

QQuickItem* QmlTestHarness::find(const QString& objectName) const
{
    if (!m_window)
        return nullptr;
    QQuickItem* start = qobject_cast<QQuickItem*>(m_root.get());
    if (!start)
        start = m_window->contentItem();
    if (start->objectName() == objectName)
        return start;
    // Visual children first (delegates, loaded items), then plain QObject children.
    QList<QQuickItem*> queue{start};
    // Breadth first, so the match nearest the root wins: a child of the root is found before a
    // grandchild of the same name, even one under an earlier sibling.
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children) {
            if (child->objectName() == objectName)
                return child;
            queue << child;
        }
    }
    return start->findChild<QQuickItem*>(objectName);
}

QRectF QmlTestHarness::sceneRect(const QQuickItem* item)
{
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

QPoint QmlTestHarness::scenePoint(QQuickItem* item, std::optional<QPointF> at) const
{
    const QPointF local = at.value_or(QPointF(item->width() / 2.0, item->height() / 2.0));
    return item->mapToScene(local).toPoint();
}

void QmlTestHarness::click(QQuickItem* item, std::optional<QPointF> at)
{
    if (!item) {
        ADD_FAILURE() << "click on a missing item";
        return;
    }
    // The window delivers the event by position, so an item lying over this one gets the click
    // instead.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint(item, at));
    settle();
}

void QmlTestHarness::press(QQuickItem* item)
{
    if (!item) {
        ADD_FAILURE() << "press on a missing item";
        return;
    }
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint(item, std::nullopt));
    settle();
}

void QmlTestHarness::release(QQuickItem* item)
{
    if (!item) {
        ADD_FAILURE() << "release on a missing item";
        return;
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint(item, std::nullopt));
    settle();
}

void QmlTestHarness::typeText(QQuickItem* item, const QString& text)
{
    if (!item) {
        ADD_FAILURE() << "typing into a missing item";
        return;
    }
    m_window->requestActivate();
    item->forceActiveFocus();
    settle();
    // One key event per character, carrying the character as its text (any script, not only ASCII).
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters and digits equal the upper-case character: 'a' becomes
        // Key_A (0x41), '7' stays 0x37. Anything else, such as a space, goes by its text alone.
        const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_window, key, QString(c), Qt::NoModifier);
    }
    settle();
}

void QmlTestHarness::keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window, key, modifiers);
    settle();
}

bool QmlTestHarness::wheel(QQuickItem* item, QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers)
{
    if (!item) {
        ADD_FAILURE() << "wheel over a missing item";
        return false;
    }
    // Qt's Flickable measures a wheel's speed by the time since its last turn and drops a turn
    // that comes at the same time stamp: turns are stamped as a hand turns a wheel, a frame or
    // more apart.
    static QElapsedTimer clock;
    static qint64 stamp = 0;
    if (!clock.isValid())
        clock.start();
    // At least 16 ms after the last turn, even across harnesses: a first turn at 0 ms is stamped
    // 16, one at 2 ms is stamped 32, and one at 500 ms is stamped 500.
    stamp = std::max(stamp + 16, clock.elapsed());
    const QPointF at = scenePoint(item, std::nullopt);
    QWheelEvent event(at, m_window->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    event.setTimestamp(ulong(stamp));
    QCoreApplication::sendEvent(m_window, &event);
    return event.isAccepted();
}

void QmlTestHarness::settle()
{
    // Handling one event may post another, hence several rounds; the fixed number does not wait
    // for a running animation, which needs waitFor().
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    // A synchronous frame: polish (positioners, layouts) and sync run even if no update is due.
    if (m_window && m_window->isExposed())
        m_window->grabWindow();
}

bool QmlTestHarness::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so even a timeout of 0 checks it first. Running
    // out of time raises no failure, so the caller has to assert the result.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

QImage QmlTestHarness::grab()
{
    settle();
    return m_window ? m_window->grabWindow() : QImage();
}

QStringList QmlTestHarness::warnings() const
{
    // Includes expected warnings. The list is emptied as each test starts, so the index holds only
    // within the test that made the harness.
    return qtWarningsSince(m_firstWarning);
}

void QmlTestHarness::expectWarning(const QString& containing)
{
    // Each call covers one message: a warning printed twice needs two calls.
    expectQtWarning(containing);
}

} // namespace morvi::test
