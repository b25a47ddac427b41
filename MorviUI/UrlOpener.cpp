#include "MorviUI/UrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJSEngine>

#include <algorithm>

namespace morvi {

bool DesktopUrlHandler::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

UrlOpener::UrlOpener(QObject* parent)
    : QObject(parent)
{
}

UrlOpener* UrlOpener::instance()
{
    static UrlOpener* opener = [] {
        auto* o = new UrlOpener(QCoreApplication::instance());
        QJSEngine::setObjectOwnership(o, QJSEngine::CppOwnership);
        return o;
    }();
    return opener;
}

UrlOpener* UrlOpener::create(QQmlEngine*, QJSEngine*)
{
    return instance();
}

bool UrlOpener::isWebUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // "https://bank.example@evil.example" reads as the bank to a person and goes to the other
    // host; and credentials in a link would be handed to whatever opens it.
    if (!url.userInfo().isEmpty() || url.authority().contains(QLatin1Char('@')))
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl UrlOpener::webUrl(const QString& address)
{
    if (address.isEmpty())
        return {};
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebUrl(url))
        return {};
    // Checked on the text too: an empty user name ("https://@host") leaves no user info behind.
    const qsizetype authorityStart = address.indexOf(QLatin1String("//"));
    if (authorityStart >= 0) {
        qsizetype authorityEnd = address.size();
        for (const QChar end : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
            const qsizetype at = address.indexOf(end, authorityStart + 2);
            if (at >= 0)
                authorityEnd = std::min(authorityEnd, at);
        }
        if (address.mid(authorityStart + 2, authorityEnd - authorityStart - 2).contains(QLatin1Char('@')))
            return {};
    }
    return url;
}

void UrlOpener::setHandler(UrlHandler* handler)
{
    m_handler = handler ? handler : &m_desktop;
}

bool UrlOpener::open(const QString& address)
{
    const QUrl url = webUrl(address);
    if (url.isEmpty())
        return false;
    return m_handler->openUrl(url);
}

} // namespace morvi
