#include "Morvi_Comic/Account/AccountInput.h"

#include "MorviKit/Core/IcuRegex.h"

#include <QTextBoundaryFinder>

#include <unicode/uregex.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace morvi::account {

namespace {

bool isSpaceOrTab(QChar ch)
{
    // Every space separator lies in the Basic Multilingual Plane, so single units suffice.
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

constexpr char16_t kUsernamePattern[] = u"^[a-zA-Z][a-zA-Z0-9_.\\-]{2,29}$";

URegularExpression* usernameMatcher()
{
    return icu::threadMatcher<kUsernamePattern>();
}

} // namespace

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isWellFormedUsername(const QString& text)
{
    URegularExpression* matcher = usernameMatcher();
    if (!matcher || text.size() > std::numeric_limits<int32_t>::max())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(matcher, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    // matches() must consume the whole input; `$` alone also matches before a final line break.
    const bool whole = U_SUCCESS(status) && uregex_matches(matcher, -1, &status);
    // Drop the reference to the caller's text before it goes away.
    UErrorCode reset = U_ZERO_ERROR;
    static constexpr UChar empty[] = { 0 };
    uregex_setText(matcher, empty, 0, &reset);
    return whole && U_SUCCESS(status);
}

} // namespace morvi::account
