/*
 * Supplies the fixed table of ad creatives and one short video clip for them. start() takes the
 * clip from the first source that works: the file in the data directory, the shared copy in the
 * user's cache, or an ffmpeg run that tries one encoder after another. Each new file is written
 * under a partial name and renamed when complete, and only then is m_ready set. The file's name is
 * fixed at construction, so video() needs nothing but that atomic flag.
 */
#include "AdMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

const AdCreative kCreatives[] = {
    {"zone_41", "Spring reading festival: 3 new series every week", "home", false, 480, 680},
    {"zone_42", "Like this one? Try the Morvi Originals", "comic", false, 480, 680},
    {"zone_43", "Morvi Plus: read ad-free on every device", "lists", false, 480, 680},
    {"zone_47", "Before you read: the Morvi Originals trailer", "reader-start", true, 640, 500},
    {"zone_48", "Finished? The next chapter is already out", "reader-end", false, 640, 500},
};

} // namespace

// Matches the zone exactly, case included, and returns null for an unknown one. The pointer leads
// into the static table, so nobody frees it.
const AdCreative* adCreative(const QString& zone)
{
    for (const AdCreative& creative : kCreatives)
        if (zone == QLatin1String(creative.zone))
            return &creative;
    return nullptr;
}

// Each path is built from the member before it, so m_dir, m_file and m_partial must stay declared
// in that order.
AdMedia::AdMedia(QString dir)
    : m_dir(std::move(dir))
    , m_file(m_dir + QStringLiteral("/ad-video-v2.mp4"))
    , m_partial(m_file + QStringLiteral(".part.mp4"))
{
}

AdMedia::~AdMedia()
{
    // Signals are cut before the kill; otherwise the finished handler could run on a
    // half-destroyed object and queue another encoder.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect();
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

// A video made by an earlier run of this user is reused from the user's cache directory, so
// that many short-lived instances (tests) do not each run ffmpeg.
static QString sharedCopy()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/morvi-service/ad-video-v2.mp4");
}

void AdMedia::start()
{
    QDir().mkpath(m_dir);
    // size() is 0 for a missing file too, so one test covers both missing and empty.
    if (QFileInfo(m_file).size() > 0) {
        m_ready = true;
        return;
    }
    const QString shared = sharedCopy();
    if (!shared.isEmpty() && QFileInfo(shared).size() > 0) {
        // QFile::copy refuses to overwrite, so a leftover partial file would make the copy fail.
        QFile::remove(m_partial);
        if (QFile::copy(shared, m_partial) && QFile::rename(m_partial, m_file)) {
            m_ready = true;
            return;
        }
    }
    m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (m_ffmpeg.isEmpty())
        return;
    // H.264 plays everywhere; plain MPEG-4 video is the fallback of an ffmpeg built without x264.
    m_encoders = {QStringLiteral("libx264"), QStringLiteral("mpeg4")};
    m_process = std::make_unique<QProcess>();
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(m_process.get(), &QProcess::finished, m_process.get(), [this](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0 && QFileInfo(m_partial).size() > 0 && QFile::rename(m_partial, m_file)) {
            m_ready = true;
            keepSharedCopy();
            return;
        }
        QFile::remove(m_partial);
        // Not from inside the process's own signal.
        QTimer::singleShot(0, m_process.get(), [this] { runNext(); });
    });
    // A program that cannot be started emits no finished(), and another encoder would use the same
    // binary, so the remaining ones are dropped.
    QObject::connect(m_process.get(), &QProcess::errorOccurred, m_process.get(), [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            m_encoders.clear();
    });
    runNext();
}

void AdMedia::keepSharedCopy()
{
    const QString shared = sharedCopy();
    if (shared.isEmpty() || QFileInfo::exists(shared))
        return;
    QDir().mkpath(QFileInfo(shared).path());
    // Copied under a name of its own, then renamed: other instances never see half a file.
    const QString partial = shared + QStringLiteral(".") + QString::number(QCoreApplication::applicationPid());
    // QFile::rename does not replace an existing file: if another instance got there first, its
    // copy stays and this one is deleted.
    if (!QFile::copy(m_file, partial) || !QFile::rename(partial, shared))
        QFile::remove(partial);
}

void AdMedia::runNext()
{
    // Every encoder has failed by now; video() stays empty.
    if (m_encoders.isEmpty())
        return;
    const QString encoder = m_encoders.takeFirst();
    QFile::remove(m_partial);
    m_process->start(m_ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc2=size=320x250:rate=15:duration=1.5"), QStringLiteral("-c:v"), encoder,
                                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                                QStringLiteral("-f"), QStringLiteral("mp4"), m_partial});
}

std::optional<QString> AdMedia::video() const
{
    if (!m_ready.load())
        return std::nullopt;
    return m_file;
}
