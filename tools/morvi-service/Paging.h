#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class RequestContext;

// Opaque page tokens: an offset sealed with a MAC over the list it belongs to
// (the route and its filters). A token that was altered, or is handed to
// another list, is refused with 400 instead of silently paging something else.
class PageTokens
{
public:
    PageTokens();

    QString make(const QString& scope, qint64 offset) const;
    // The offset carried by `token`, 0 when there is none; throws HttpError 400.
    qint64 read(const QString& scope, const std::optional<QString>& token) const;

private:
    QByteArray mac(const QString& scope, qint64 offset) const;
    QByteArray m_secret;
};

// The paging inputs of a list request.
struct PageRequest
{
    qint64 offset = 0;
    qint64 size = 0;
};

// Reads the required pageSize (1..100) and the optional pageToken.
PageRequest readPageRequest(const RequestContext& ctx, const PageTokens& tokens, const QString& scope);
// For lists whose request names no page size: pageSize is optional and defaults to `size`.
PageRequest readPageRequest(const RequestContext& ctx, const PageTokens& tokens, const QString& scope, qint64 size);

// Adds "nextPageToken" for the page after [offset, offset + size) of `total`
// items to a list record; on the last page the key is left out.
QJsonObject withNextToken(QJsonObject list, const PageTokens& tokens, const QString& scope, const PageRequest& page, qint64 total);
