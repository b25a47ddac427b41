#pragma once

// Opens links that come from the service or the ad host. Only web addresses (http or https with a
// host, and no user name or password) are ever handed on: a "file:", "javascript:" or
// custom-scheme link would otherwise reach whatever the desktop has registered for it. What the
// app fetches itself (pictures, clips) must also pass the stricter rule of isFetchableUrl, which
// takes plain http only from this machine (ImageLoader::parseSource).

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace morvi {

// Where an accepted address finally goes. The app uses the desktop's handler; tests record.
class UrlHandler
{
public:
    virtual ~UrlHandler() = default;
    // True when the address was handed over.
    virtual bool openUrl(const QUrl& url) = 0;
};

class DesktopUrlHandler final : public UrlHandler
{
public:
    bool openUrl(const QUrl& url) override;
};

class UrlOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // One opener serves the whole process, so every QML engine opens links the same way.
    static UrlOpener* instance();
    static UrlOpener* create(QQmlEngine*, QJSEngine*);

    /// Whether a parsed URL may be opened: valid, http or https, with a host and
    /// without a user name or password.
    static bool isWebUrl(const QUrl& url);
    /// The address as a URL when it parses strictly and is a web address (isWebUrl); otherwise
    /// an empty URL.
    Q_INVOKABLE static QUrl webUrl(const QString& address);

    /// Sends accepted addresses to `handler` from now on; null restores the desktop's handler.
    /// The opener does not own it.
    void setHandler(UrlHandler* handler);

    /// Opens a web address; anything else is refused and nothing is opened. True when the
    /// handler took it.
    Q_INVOKABLE bool open(const QString& address);

private:
    explicit UrlOpener(QObject* parent = nullptr);

    DesktopUrlHandler m_desktop;
    UrlHandler* m_handler = &m_desktop;
};

} // namespace morvi
