#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class QProcess;

// One sponsored creative per ad zone.
struct AdCreative
{
    const char* zone;
    const char* title;
    const char* campaign;
    bool video; // a video when one could be made, else the picture
    // The picture's size: the shape of the slot the zone is shown in (a comic card's portrait
    // cover for the rails and list rows, the reader's 320 × 250 card), so nothing of it is cut.
    int artWidth;
    int artHeight;
};

const AdCreative* adCreative(const QString& zone);

// The video ad: a short MP4 made with ffmpeg in the background at start-up, when ffmpeg is
// on PATH; a video left by an earlier run in the same data directory, or in the user's cache
// directory, is used at once. Until it exists (or on a machine without ffmpeg) the zones that
// would show it show pictures.
class AdMedia
{
public:
    explicit AdMedia(QString dir);
    ~AdMedia();

    // Call on the thread that runs the event loop.
    void start();
    // The finished video file.
    std::optional<QString> video() const;

private:
    void runNext();
    void keepSharedCopy();

    QString m_dir;
    QString m_file;
    QStringList m_encoders;
    QString m_ffmpeg;
    QString m_partial;
    std::unique_ptr<QProcess> m_process;
    std::atomic<bool> m_ready{false};
};
