#pragma once

// The web link a comic is shared by: the share host, "/comics/", then the comic's short code or
// id as one path segment.

#include <QString>
#include <QUrl>

namespace morvi {

/// Percent-encodes everything outside the URL-path characters, and "/" too, so the identifier
/// always stays one segment ("%2F", "%25", "%20"; upper-case hex of the UTF-8 bytes). A trailing
/// "/" on the configured host is not doubled.
QUrl comicShareURL(const QString& identifier, const QUrl& shareHost);

} // namespace morvi
