/*
 * Turns a clip's web address into a local file: setting an address drops the earlier request and
 * file, then asks the shared ImageLoader, whose answer comes back through setFile.
 */
#include "MorviUI/ClipSource.h"

#include "MorviUI/ImageLoader.h"

namespace morvi {

ClipSource::ClipSource(QObject* parent)
    : QObject(parent)
{
}

ClipSource::~ClipSource() = default;

void ClipSource::setUrl(const QString& url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_address = ImageLoader::parseSource(url);
    Q_EMIT urlChanged();
    delete std::exchange(m_asking, nullptr);
    // Cleared before the empty check, so a refused address leaves no earlier clip playing.
    setFile({});
    if (m_address.isEmpty())
        return;
    m_asking = new QObject(this);
    ImageLoader::shared()->fetchClip(m_address, m_asking, [this](const QUrl& file) { setFile(file); });
}

void ClipSource::setFile(const QUrl& file)
{
    if (file == m_file)
        return;
    m_file = file;
    Q_EMIT fileChanged();
}

} // namespace morvi
