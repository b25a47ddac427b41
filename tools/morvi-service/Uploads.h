#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class RuntimeSettings;
class ServiceClock;
class Store;

// Avatars that users upload. Each is checked as an image (its dimensions read from the
// header before anything is decoded), decoded, scaled down to at most 1024 px and stored
// re-encoded, so that the bytes served are always ones this service wrote. A new avatar is
// served only from a configurable delay after its upload, as a service that processes
// uploads in the background would: until then its address answers 404.
class AvatarUploads
{
public:
    AvatarUploads(QString dir, Store& store, const ServiceClock& clock, const RuntimeSettings& settings);

    struct Stored
    {
        QString path;      // below /images/
        QString objectKey;
    };
    // Throws HttpError 400 for anything that is not an acceptable picture; `declaredType` is the
    // part's Content-Type, empty when the part had none.
    Stored save(const QString& userId, const QByteArray& bytes, const QByteArray& declaredType);

    struct Served
    {
        QByteArray bytes;
        QByteArray contentType;
    };
    // The stored picture at `path`, once it is available.
    std::optional<Served> serve(const QString& path);

    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;

private:
    QString m_dir;
    Store& m_store;
    const ServiceClock& m_clock;
    const RuntimeSettings& m_settings;
};
