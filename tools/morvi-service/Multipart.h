#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name;
    std::optional<QByteArray> filename;
    std::optional<QByteArray> contentType;
    QByteArray body;
};

// Parses a multipart/form-data body by RFC 7578, strictly: a boundary parameter that RFC 2046
// allows, no preamble, CRLF line ends, every part with one Content-Disposition of type
// form-data and a name, quoted parameter values without quotes or line breaks inside, and
// nothing after the closing delimiter but one CRLF. Any departure throws HttpError 400.
QList<FormPart> parseMultipartForm(const QByteArray& contentType, const QByteArray& body);
