#include "Morvi_Comic/Common/ScreenCovers.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

namespace morvi {

QObject* ScreenCovers::open(QQuickItem* anchor, const QUrl& url, const QVariantMap& properties)
{
    QQmlEngine* engine = anchor ? qmlEngine(anchor) : nullptr;
    QQuickWindow* window = anchor ? anchor->window() : nullptr;
    if (url.isEmpty() || !engine || !window)
        return nullptr;
    QQmlComponent component(engine, url);
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(window->contentItem()));
    QObject* cover = component.createWithInitialProperties(initial, engine->rootContext());
    if (!cover) {
        qWarning("The cover %s could not be made: %s", qPrintable(url.toString()), qPrintable(component.errorString()));
        return nullptr;
    }
    // Held by the window's content, so the collector leaves it alone while it is shown; it
    // destroys itself once it has closed (a second destroy from its opener would meet an object
    // already gone when the window closes at quit).
    cover->setParent(window->contentItem());
    QQmlEngine::setObjectOwnership(cover, QQmlEngine::JavaScriptOwnership);
    m_covers.removeAll(nullptr);
    m_covers.append(cover);
    return cover;
}

void ScreenCovers::closeAll()
{
    const QList<QPointer<QObject>> covers = std::exchange(m_covers, {});
    for (const QPointer<QObject>& cover : covers) {
        if (cover)
            QMetaObject::invokeMethod(cover, "close");
    }
}

qsizetype ScreenCovers::openCount() const
{
    qsizetype count = 0;
    for (const QPointer<QObject>& cover : m_covers)
        count += cover ? 1 : 0;
    return count;
}

} // namespace morvi
