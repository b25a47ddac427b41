#pragma once

#include <QImage>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <memory>

class QQuickWindow;

namespace morvi::test {

// Loads QML offscreen for a test and drives it like a user would.
//
// Every warning Qt prints during a test (QML errors, binding loops, type errors, failed imports) is
// a test failure, reported where it happened (support/QtWarnings.h), with or without a harness.
// Components load into a real QQuickWindow of a given size, so layout, focus and input behave as
// on screen.
//
//   QmlTestHarness qml;
//   auto* root = qml.load("import MorviUI\nErrorStateView { message: \"Oops\" }");
//   qml.click(qml.find("retryButton"));
class QmlTestHarness
{
public:
    QmlTestHarness();
    ~QmlTestHarness();
    QmlTestHarness(const QmlTestHarness&) = delete;
    QmlTestHarness& operator=(const QmlTestHarness&) = delete;

    QQmlEngine& engine() { return *m_engine; }

    // Creates the component from QML text (QtQuick is imported for you when the text imports
    // nothing) or from a URL. An Item root fills a window of `size` (as a view sizes its root
    // object); a Window root is resized to `size`. Returns the root item (the window's
    // content item for a Window root), or null after reporting the component's errors.
    QQuickItem* load(const QString& qml, QSize size = {390, 844}, const QVariantMap& properties = {});
    QQuickItem* loadUrl(const QUrl& url, QSize size = {390, 844}, const QVariantMap& properties = {});

    QQuickWindow* window() const { return m_window; }
    QObject* rootObject() const { return m_root.get(); }

    // The first item below the root (or the root itself) with this objectName; null when none.
    QQuickItem* find(const QString& objectName) const;
    template <typename T>
    T* findAs(const QString& objectName) const { return qobject_cast<T*>(find(objectName)); }

    // A left click at a point of the item (its centre by default), in item coordinates.
    void click(QQuickItem* item, std::optional<QPointF> at = std::nullopt);
    void press(QQuickItem* item);
    void release(QQuickItem* item);
    // Gives the item active focus and types the text key by key.
    void typeText(QQuickItem* item, const QString& text);
    void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // One turn of a wheel over the item's centre, stamped with the time as the platform stamps
    // it; true when something took it.
    bool wheel(QQuickItem* item, QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Lets pending events, bindings and polish run, and renders a frame.
    void settle();
    // Runs the event loop until the condition holds or the timeout passes; true when it held.
    // Generous, because a loaded CI machine renders sheet animations slowly; a condition that
    // holds returns at once.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 8000);
    // What the window shows now.
    QImage grab();

    // Warnings seen since the harness was made (each is already a test failure unless it was
    // expected).
    QStringList warnings() const;
    // The next warning containing this text is expected: it does not fail the test. One still
    // unmet when the harness goes fails the test.
    void expectWarning(const QString& containing);

    // The item's rectangle in window coordinates.
    static QRectF sceneRect(const QQuickItem* item);

private:
    QQuickItem* place(QObject* object, QSize size);
    QPoint scenePoint(QQuickItem* item, std::optional<QPointF> at) const;

    qsizetype m_firstWarning = 0;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QTemporaryDir m_documents; // the QML texts given to load(), one file each
    int m_documentCount = 0;
#endif
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow* m_window = nullptr;
    std::unique_ptr<QQuickWindow> m_ownWindow;
};

} // namespace morvi::test
