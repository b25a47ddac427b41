#include "MorviUI/AvatarSource.h"

#include "MorviUI/ImageDecoder.h"
#include "MorviUI/ImageLoader.h"

namespace morvi {

namespace {

QByteArray bytesOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

AvatarSource::AvatarSource(QObject* parent)
    : QObject(parent)
{
}

AvatarSource::Kind AvatarSource::choose(const QByteArray& previewData, const QString& avatarUrl)
{
    // A real decode, not a header sniff: bytes with a valid header and broken pixels must fall
    // through to the address. A tiny target keeps it cheap (JPEG decodes scaled at the source).
    if (!previewData.isEmpty() && decodeImage(previewData, QSize(8, 8)).ok())
        return Preview;
    if (ImageLoader::isLoadable(ImageLoader::parseSource(avatarUrl)))
        return Remote;
    return Placeholder;
}

void AvatarSource::setPreviewData(const QVariant& data)
{
    if (m_previewData == data)
        return;
    m_previewData = data;
    Q_EMIT previewDataChanged();
    update();
}

void AvatarSource::setAvatarUrl(const QVariant& url)
{
    if (m_avatarUrl == url)
        return;
    m_avatarUrl = url;
    Q_EMIT avatarUrlChanged();
    update();
}

QByteArray AvatarSource::previewBytes() const
{
    return m_kind == Preview ? m_bytes : QByteArray();
}

QString AvatarSource::url() const
{
    return m_kind == Remote ? m_url : QString();
}

void AvatarSource::update()
{
    const QByteArray bytes = bytesOf(m_previewData);
    const QString url = textOf(m_avatarUrl);
    const Kind kind = choose(bytes, url);
    if (kind == m_kind && bytes == m_bytes && url == m_url)
        return;
    m_kind = kind;
    m_bytes = bytes;
    m_url = url;
    Q_EMIT choiceChanged();
}

} // namespace morvi
