#pragma once

// Where a looping video view plays its clip from: the clip is fetched over the pictures'
// checked connection and played from the kept file, never handed to the media player as a web
// address (its own network client would take any certificate). Empty until the clip is kept,
// and for an address the app may not fetch (ImageLoader::parseSource) or a clip that could
// not be had.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class ClipSource : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// The clip's address as the service sent it.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    /// The address the clip is fetched from: `url` when the app may fetch it
    /// (ImageLoader::parseSource), else empty.
    Q_PROPERTY(QUrl address READ address NOTIFY urlChanged)
    /// The kept file to play, or empty.
    Q_PROPERTY(QUrl file READ file NOTIFY fileChanged)

public:
    explicit ClipSource(QObject* parent = nullptr);
    ~ClipSource() override;

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QUrl address() const { return m_address; }
    QUrl file() const { return m_file; }

Q_SIGNALS:
    void urlChanged();
    void fileChanged();

private:
    void setFile(const QUrl& file);

    QString m_url;
    QUrl m_address;
    QUrl m_file;
    // Each address asked is answered through a context of its own, so an answer for an address
    // given up meanwhile finds its context gone and is dropped.
    QObject* m_asking = nullptr;
};

} // namespace morvi
