#pragma once

// Which picture a user avatar shows: bytes just picked on this device when they decode, else the
// user's avatar address when it is a loadable web address, else the placeholder symbol. Decided
// here so the QML view only lays the choice out.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class AvatarSource : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// Encoded picture bytes (an ArrayBuffer from QML); null, undefined or empty: none.
    Q_PROPERTY(QVariant previewData READ previewData WRITE setPreviewData NOTIFY previewDataChanged)
    /// The address as the service sent it; null, undefined or empty: none.
    Q_PROPERTY(QVariant avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY avatarUrlChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY choiceChanged)
    /// The bytes to show when kind is Preview, else empty.
    Q_PROPERTY(QByteArray previewBytes READ previewBytes NOTIFY choiceChanged)
    /// The address to load when kind is Remote, else empty.
    Q_PROPERTY(QString url READ url NOTIFY choiceChanged)

public:
    enum Kind { Placeholder, Preview, Remote };
    Q_ENUM(Kind)

    explicit AvatarSource(QObject* parent = nullptr);

    /// The choice itself. Preview bytes count only when they decode as a picture within the
    /// loader's limits; a URL only when it parses and is http(s) with a host.
    static Kind choose(const QByteArray& previewData, const QString& avatarUrl);

    QVariant previewData() const { return m_previewData; }
    void setPreviewData(const QVariant& data);
    QVariant avatarUrl() const { return m_avatarUrl; }
    void setAvatarUrl(const QVariant& url);
    Kind kind() const { return m_kind; }
    QByteArray previewBytes() const;
    QString url() const;

Q_SIGNALS:
    void previewDataChanged();
    void avatarUrlChanged();
    void choiceChanged();

private:
    void update();

    QVariant m_previewData;
    QVariant m_avatarUrl;
    QByteArray m_bytes;
    QString m_url;
    Kind m_kind = Placeholder;
};

} // namespace morvi
