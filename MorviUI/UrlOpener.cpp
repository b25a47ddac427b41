#include "MorviUI/UrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJSEngine>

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
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl UrlOpener::webUrl(const QString& address)
{
    if (address.isEmpty())
        return {};
    const QUrl url(address, QUrl::StrictMode);
    return isWebUrl(url) ? url : QUrl();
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
