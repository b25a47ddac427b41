#pragma once

// Screens shown as a cover over the whole window (the reader), as every area opens them:
//
//     const cover = ScreenCovers.open(root, ScreenFactory.url("reader"), { episodeId: id })
//
// A cover is made in the engine's root context, not in the context of the screen that opened it:
// it keeps working when that screen goes (a layout change, the end of the session), and it is
// the cover's own business to open itself and to destroy itself once closed. closeAll() takes
// every cover still open down, for the shell when what they were opened over leaves the window.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class ScreenCovers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenCovers(QObject* parent = nullptr) : QObject(parent) { }

    /// The cover made from `url` with `properties` over the window of `anchor`; null for an empty
    /// url, an anchor without a window or a file that does not make an object.
    Q_INVOKABLE QObject* open(QQuickItem* anchor, const QUrl& url, const QVariantMap& properties = {});
    /// Closes every cover open() made that is still there.
    Q_INVOKABLE void closeAll();

    qsizetype openCount() const;

private:
    QList<QPointer<QObject>> m_covers;
};

} // namespace morvi
