/*
 * Parses a multipart/form-data body strictly, refusing anything irregular with a 400 instead of
 * guessing. parseMultipartForm takes the boundary from the Content-Type, cuts the body at each
 * delimiter and hands every piece to parsePart, which splits headers from content. The same
 * parameters helper reads the Content-Type and each Content-Disposition. Errors leave as
 * exceptions, so a caller gets either the complete list of parts or none.
 */
#include "Multipart.h"

#include "Http.h"

#include <algorithm>

namespace {

constexpr int kMaxParts = 16;
constexpr int kMaxHeaderBlock = 8 * 1024;

// Builds the error but does not throw it; callers write the throw, which keeps the exit visible
// where it happens.
HttpError malformed(const QString& why)
{
    return HttpError::badRequest(QStringLiteral("Malformed multipart body: %1").arg(why));
}

// Bytes above 126 fail whether char is signed or not: they are either negative or at least 127.
bool isTokenChar(char c)
{
    static const QByteArray separators = "()<>@,;:\\\"/[]?={} \t";
    return c > 32 && c < 127 && !separators.contains(c);
}

// The parameters after the first ';' of a header value: key=token or key="quoted".
// Keys are lower-cased; a repeated key is refused.
QList<QPair<QByteArray, QByteArray>> parameters(const QByteArray& value, QByteArray* head)
{
    QList<QPair<QByteArray, QByteArray>> out;
    // For form-data; name="f"; filename="a;b.jpg" the head is form-data and two pairs follow. The
    // ';' inside the quotes does no harm, as a quoted value is skipped as a whole.
    qsizetype i = value.indexOf(';');
    *head = (i < 0 ? value : value.left(i)).trimmed().toLower();
    while (i >= 0 && i < value.size()) {
        ++i; // past ';'
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        // A parameter lacking its '=' borrows the next one's: in "x; b; c=1" the key becomes "b;
        // c", which the name check below refuses.
        const qsizetype eq = value.indexOf('=', i);
        if (eq < 0)
            throw malformed(QStringLiteral("a parameter without a value"));
        const QByteArray key = value.mid(i, eq - i).trimmed().toLower();
        if (key.isEmpty() || !std::all_of(key.begin(), key.end(), isTokenChar))
            throw malformed(QStringLiteral("a bad parameter name"));
        i = eq + 1;
        QByteArray parsed;
        if (i < value.size() && value[i] == '"') {
            // Backslash escapes are not interpreted; the next quote ends the value. In "a\"b" the
            // value ends after the backslash, and the b that follows is refused as stray text.
            const qsizetype close = value.indexOf('"', i + 1);
            if (close < 0)
                throw malformed(QStringLiteral("an unterminated quoted value"));
            parsed = value.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < value.size() && isTokenChar(value[i]))
                ++i;
            parsed = value.mid(start, i - start);
            if (parsed.isEmpty())
                throw malformed(QStringLiteral("an empty parameter value"));
        }
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        // Keeps the loop's rule that i stands on a ';' or at the end whenever a round starts.
        if (i < value.size() && value[i] != ';')
            throw malformed(QStringLiteral("text after a parameter value"));
        for (const auto& [existing, unused] : out)
            if (existing == key)
                throw malformed(QStringLiteral("parameter %1 given twice").arg(QString::fromLatin1(key)));
        out.append({key, parsed});
        if (i >= value.size())
            break;
    }
    return out;
}

// Expects key in lower case, as parameters stores the names that way.
std::optional<QByteArray> parameter(const QList<QPair<QByteArray, QByteArray>>& params, const char* key)
{
    for (const auto& [name, value] : params)
        if (name == key)
            return value;
    return std::nullopt;
}

QByteArray boundaryOf(const QByteArray& contentType)
{
    QByteArray head;
    const auto params = parameters(contentType, &head);
    if (head != "multipart/form-data")
        throw HttpError::badRequest(QStringLiteral("Content-Type must be multipart/form-data"));
    const auto boundary = parameter(params, "boundary");
    // Allows 1 to 70 characters with no space at the end; the loop below limits which characters
    // they may be.
    if (!boundary || boundary->isEmpty() || boundary->size() > 70 || boundary->endsWith(' '))
        throw malformed(QStringLiteral("a missing or bad boundary"));
    static const QByteArray allowed = "'()+_,-./:=? ";
    for (char c : *boundary)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || allowed.contains(c)))
            throw malformed(QStringLiteral("a bad boundary"));
    return *boundary;
}

FormPart parsePart(const QByteArray& raw)
{
    // The first blank line ends the headers, so later ones belong to the content. A piece that
    // starts with a blank line has no header block and fails here or on the empty-line check
    // below.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0 || end > kMaxHeaderBlock)
        throw malformed(QStringLiteral("part headers without an end"));
    FormPart part;
    bool disposition = false;
    for (const QByteArray& line : raw.left(end).split('\n')) {
        QByteArray text = line;
        if (text.endsWith('\r'))
            text.chop(1);
        // A line starting with a space or tab would continue the previous header; such folding is
        // refused.
        if (text.contains('\r') || text.isEmpty() || text[0] == ' ' || text[0] == '\t')
            throw malformed(QStringLiteral("a bad header line"));
        const qsizetype colon = text.indexOf(':');
        if (colon <= 0)
            throw malformed(QStringLiteral("a header line without a name"));
        const QByteArray name = text.left(colon).toLower();
        const QByteArray value = text.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            if (disposition)
                throw malformed(QStringLiteral("Content-Disposition given twice"));
            disposition = true;
            QByteArray type;
            const auto params = parameters(value, &type);
            const auto fieldName = parameter(params, "name");
            if (type != "form-data" || !fieldName || fieldName->isEmpty())
                throw malformed(QStringLiteral("a part that is not a named form-data field"));
            part.name = *fieldName;
            // Stays empty when no filename was sent, which differs from one sent as "".
            part.filename = parameter(params, "filename");
        } else if (name == "content-type") {
            if (part.contentType)
                throw malformed(QStringLiteral("Content-Type given twice in a part"));
            part.contentType = value;
        }
    }
    // Lines must end in CRLF: a bare LF inside the header block is refused.
    const QByteArray block = raw.left(end);
    // Checked on the whole block, because the loop above accepts lines with or without a CR. Equal
    // counts mean each LF has its CR.
    if (block.count('\n') != block.count("\r\n"))
        throw malformed(QStringLiteral("a header line not ended by CRLF"));
    if (!disposition)
        throw malformed(QStringLiteral("a part without Content-Disposition"));
    part.body = raw.mid(end + 4);
    return part;
}

} // namespace

// Returns the parts in wire order and does not check for repeated field names. A body with only a
// closing boundary fails the first test, so success means at least one part.
QList<FormPart> parseMultipartForm(const QByteArray& contentType, const QByteArray& body)
{
    const QByteArray boundary = boundaryOf(contentType);
    const QByteArray first = "--" + boundary + "\r\n";
    if (!body.startsWith(first))
        throw malformed(QStringLiteral("it does not begin with the boundary"));
    // The CRLF before a boundary belongs to the delimiter, so it does not end up in the part's
    // content.
    const QByteArray delimiter = "\r\n--" + boundary;

    QList<FormPart> parts;
    qsizetype pos = first.size();
    for (;;) {
        const qsizetype next = body.indexOf(delimiter, pos);
        if (next < 0)
            throw malformed(QStringLiteral("no closing boundary"));
        // Tested before parsing, so a seventeenth part is refused unread.
        if (parts.size() == kMaxParts)
            throw malformed(QStringLiteral("too many parts"));
        parts.append(parsePart(body.mid(pos, next - pos)));
        pos = next + delimiter.size();
        // "--" right after the boundary closes the form; one final CRLF may follow.
        if (body.mid(pos, 2) == "--") {
            const QByteArray rest = body.mid(pos + 2);
            if (!rest.isEmpty() && rest != "\r\n")
                throw malformed(QStringLiteral("data after the closing boundary"));
            return parts;
        }
        // Content holding a line that merely starts with the boundary ends here as well: with
        // boundary X, a line "--XY" is refused, not taken as data.
        if (body.mid(pos, 2) != "\r\n")
            throw malformed(QStringLiteral("a boundary not followed by CRLF"));
        pos += 2;
    }
}
