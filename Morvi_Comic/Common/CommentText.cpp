/*
 * Turns comment text into markup in which comic codes are links, and reads the code back out of
 * such a link. The markup is built in one pass: plain stretches and link texts go through the same
 * escaping in order, sharing the line-start and space state. Links are written with the code
 * percent-encoded as the last path segment, which is the segment the reading side decodes.
 */
#include "CommentText.h"

#include "MorviKit/Records/MorCode.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QUrl>
#include <QVariantMap>

namespace morvi::CommentText {

namespace {

constexpr QStringView kScheme = u"morvi-comic";
constexpr QStringView kHost = u"comic";

// Escapes one stretch of comment text. A space that follows another space, or starts a line,
// becomes a non-breaking space: markup collapses runs of ordinary ones. Line breaks become <br>.
void appendEscaped(QString& out, QStringView text, bool& atLineStart, bool& afterSpace)
{
    // Both flags belong to the caller, so a run of spaces is still recognised where one stretch
    // ends and the next begins. "a  b" becomes "a &nbsp;b": the first space stays ordinary and the
    // second is kept from collapsing.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&#39;"; break;
        case u'\r':
            // "\r\n" gives one break, while a "\r" alone gives its own. The continue goes to the
            // next character of the loop and skips the flag resets after the switch.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue; // the \n that follows makes the break
            out += u"<br>";
            atLineStart = true;
            afterSpace = false;
            continue;
        case u'\n':
        case 0x2028:
        case 0x2029:
            out += u"<br>";
            atLineStart = true;
            afterSpace = false;
            continue;
        case u' ':
            if (atLineStart || afterSpace)
                out += u"&nbsp;";
            else
                out += u' ';
            afterSpace = true;
            atLineStart = false;
            continue;
        default: out += c; break;
        }
        atLineStart = false;
        afterSpace = false;
    }
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The segment with percent-encoding removed, or nothing when it is malformed ("%zz", a lone "%")
// or does not decode to UTF-8.
std::optional<QString> percentDecoded(QStringView segment)
{
    for (qsizetype i = 0; i < segment.size(); ++i) {
        if (segment[i] != u'%')
            continue;
        // Two hex digits must follow the percent sign: in "%4" the second would lie past the end,
        // so it is refused. QByteArray::fromPercentEncoding does not report malformed input, hence
        // this check before it.
        if (i + 2 >= segment.size() || !isHex(segment[i + 1]) || !isHex(segment[i + 2]))
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(segment.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString comicLink(const QString& normalizedCode)
{
    // The encoding covers "/", "?" and "#", so a code holding them stays one path segment. Its
    // result is plain ASCII, which makes fromLatin1 lossless.
    return QStringLiteral("morvi-comic://comic/") + QString::fromLatin1(QUrl::toPercentEncoding(normalizedCode));
}

QString markup(const QString& content)
{
    QString out;
    out.reserve(content.size() + content.size() / 4);
    bool atLineStart = true;
    bool afterSpace = false;
    // Everything before this index has already been written to out.
    qsizetype position = 0;
    for (const MorCodeReference& reference : MorCode::references(content)) {
        const qsizetype start = reference.range.start;
        const qsizetype end = reference.range.end;
        // A range that does not sit inside the text, or overlaps the previous one, is not linked.
        if (start < position || end > content.size() || start >= end)
            continue;
        appendEscaped(out, QStringView(content).sliced(position, start - position), atLineStart, afterSpace);
        out += u"<a href=\"";
        out += comicLink(reference.normalizedCode).toHtmlEscaped();
        out += u"\">";
        appendEscaped(out, QStringView(content).sliced(start, end - start), atLineStart, afterSpace);
        out += u"</a>";
        position = end;
    }
    // Writes the text after the last link, or the whole content when nothing was linked.
    appendEscaped(out, QStringView(content).sliced(position), atLineStart, afterSpace);
    return out;
}

std::optional<QString> comicCodeFromLink(QStringView link)
{
    const qsizetype colon = link.indexOf(u':');
    // Refuses a link with no colon (-1) or with nothing before it (0). The scheme and the host
    // below are compared case-sensitively.
    if (colon <= 0 || link.sliced(0, colon) != kScheme)
        return std::nullopt;
    QStringView rest = link.sliced(colon + 1);
    if (!rest.startsWith(u"//"))
        return std::nullopt;
    rest = rest.sliced(2);
    // Query and fragment are no part of the path.
    const qsizetype stop = [&] {
        qsizetype at = rest.size();
        for (QChar c : { QChar(u'?'), QChar(u'#') }) {
            const qsizetype found = rest.indexOf(c);
            if (found >= 0 && found < at)
                at = found;
        }
        return at;
    }();
    rest = rest.sliced(0, stop);
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView host = slash < 0 ? rest : rest.sliced(0, slash);
    if (host != kHost || slash < 0)
        return std::nullopt;
    const QStringView path = rest.sliced(slash);
    // Only the last segment counts, so "/a/b" gives "b", and a path ending in a slash gives
    // nothing.
    const QStringView last = path.sliced(path.lastIndexOf(u'/') + 1);
    if (last.isEmpty())
        return std::nullopt;
    // "%20" in the segment comes back as a space. A segment that cannot be decoded, such as "%zz",
    // is returned as written instead of being refused.
    if (auto decoded = percentDecoded(last); decoded && !decoded->isEmpty())
        return decoded;
    return last.toString();
}

} // namespace morvi::CommentText

namespace morvi {

QVariantList CommentTextMarkup::links(const QString& content)
{
    QVariantList out;
    // Each reference found is listed, in the order given, without the range checks markup() makes,
    // so an entry here may have no link there.
    for (const MorCodeReference& reference : MorCode::references(content)) {
        out.append(QVariantMap {
            { QStringLiteral("text"), reference.matchedText },
            { QStringLiteral("code"), reference.normalizedCode },
        });
    }
    return out;
}

} // namespace morvi
