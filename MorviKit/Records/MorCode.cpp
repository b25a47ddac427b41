#include "MorviKit/Records/MorCode.h"

#include "MorviKit/Core/IcuRegex.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>
#include <unicode/uregex.h>
#include <unicode/utext.h>

#include <memory>

namespace morvi::MorCode {

namespace {

// Whitespace and line breaks as the platform's "whitespaces and newlines" set defines them:
// every separator (Zs, Zl, Zp), the C0 controls TAB to CR, and NEL. All of them are in the BMP,
// so one UTF-16 unit decides.
bool isTrimmable(char16_t unit)
{
    if ((unit >= 0x09 && unit <= 0x0D) || unit == 0x85)
        return true;
    switch (u_charType(unit)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

char32_t firstScalar(QStringView cluster)
{
    const QChar first = cluster.front();
    if (first.isHighSurrogate() && cluster.size() > 1 && cluster[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, cluster[1]);
    return first.unicode();
}

// Decimal, digit and other numeric characters alike: superscripts, fractions, Roman numerals and
// circled numbers count, not only the characters QChar::isDigit accepts.
bool isNumeric(QStringView cluster)
{
    return u_getIntPropertyValue(UChar32(firstScalar(cluster)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Word boundaries and digits with ICU's Unicode meaning, case-insensitive.
constexpr char16_t kReferencePattern[] = u"\\bmc\\d{1,7}\\b";

URegularExpression* threadMatcher()
{
    return icu::threadMatcher<kReferencePattern, UREGEX_CASE_INSENSITIVE>();
}

} // namespace

std::optional<QString> normalize(const QString& text)
{
    const QStringView candidate = trimmed(text);
    if (candidate.size() <= 2)
        return std::nullopt; // two units can never make three characters

    // Cluster starts, plus the end of the last cluster; no need to look past a tenth cluster.
    constexpr qsizetype maxClusters = 2 + digitsCount;
    QList<qsizetype> bounds { 0 };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, candidate);
    for (qsizetype next = finder.toNextBoundary(); next > 0 && bounds.size() <= maxClusters + 1;
         next = finder.toNextBoundary()) {
        bounds.append(next);
    }
    const qsizetype clusters = bounds.size() - 1;
    if (clusters <= 2 || clusters > maxClusters)
        return std::nullopt;

    const auto cluster = [&](qsizetype i) { return candidate.sliced(bounds[i], bounds[i + 1] - bounds[i]); };
    if (cluster(0).toString().toLower() != u"m" || cluster(1).toString().toLower() != u"c")
        return std::nullopt;
    for (qsizetype i = 2; i < clusters; ++i) {
        if (!isNumeric(cluster(i)))
            return std::nullopt;
    }

    const QStringView digits = candidate.sliced(bounds[2]);
    QString out;
    out.reserve(2 + digitsCount + digits.size());
    out.append(u"MC");
    out.append(QString(digitsCount - (clusters - 2), u'0'));
    out.append(digits);
    return out;
}

QList<MorCodeReference> references(const QString& text)
{
    QList<MorCodeReference> out;
    URegularExpression* matcher = threadMatcher();
    if (!matcher || text.isEmpty())
        return out;

    UErrorCode status = U_ZERO_ERROR;
    // A UText keeps 64-bit native indices, which for UTF-16 text are QString offsets.
    UText* input = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    uregex_setUText(matcher, input, &status);
    while (U_SUCCESS(status) && uregex_findNext(matcher, &status)) {
        const int64_t start = uregex_start64(matcher, 0, &status);
        const int64_t end = uregex_end64(matcher, 0, &status);
        if (U_FAILURE(status) || start < 0 || end < start || end > text.size())
            break;
        const QString matched = text.sliced(start, end - start);
        std::optional<QString> code = normalize(matched);
        if (!code)
            continue;
        out.append(MorCodeReference { matched, std::move(*code), { qsizetype(start), qsizetype(end) } });
    }

    // Leave the matcher pointing at nothing, so it never holds on to this call's text.
    UErrorCode resetStatus = U_ZERO_ERROR;
    uregex_setText(matcher, u"", 0, &resetStatus);
    utext_close(input);
    return out;
}

} // namespace morvi::MorCode
