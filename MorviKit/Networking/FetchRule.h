#pragma once

// The one rule for every address the app fetches from: the API, the ad service, pictures,
// avatars and video clips. Plain http carries nothing a network in between cannot read or
// change, so it is taken only from the machine itself (the local stand-in); anywhere else the
// address must be https. Links handed to the browser are opened, not fetched, and keep their own
// rule (UrlOpener).

#include <QString>
#include <QUrl>

namespace morvi {

/// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const QString& host);

/// Valid, with a host and no user name or password, and https, or http to a loopback host.
bool isFetchableUrl(const QUrl& url);

} // namespace morvi
