#include "Morvi_Comic/App/ComicShareLink.h"

namespace morvi {

QUrl comicShareURL(const QString& identifier, const QUrl& shareHost)
{
    // The URL-path characters: unreserved ones (kept by default) plus the sub-delimiters, ":"
    // and "@". Not "/", which would split the identifier into segments.
    static const QByteArray keptPunctuation = QByteArrayLiteral("!$&'()*+,;=:@");
    const QByteArray encoded = QUrl::toPercentEncoding(identifier, keptPunctuation);

    QString base = shareHost.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/comics/") + QString::fromLatin1(encoded), QUrl::StrictMode);
}

} // namespace morvi
