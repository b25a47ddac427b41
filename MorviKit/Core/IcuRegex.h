#pragma once

// ICU regular expressions, for patterns whose \b, \d and \w must keep their Unicode meaning
// (QRegularExpression's differ). A pattern is compiled once per process; each thread matches
// with its own clone, which shares the compiled program.

#include <unicode/uregex.h>

#include <memory>

namespace morvi::icu {

struct RegexCloser {
    void operator()(URegularExpression* regex) const { uregex_close(regex); }
};
using Regex = std::unique_ptr<URegularExpression, RegexCloser>;

/// This thread's matcher for `Pattern` (a static UTF-16 array) with ICU `Flags`; nullptr when
/// the pattern does not compile. Each instantiation keeps its own compiled pattern.
template <const char16_t* Pattern, uint32_t Flags = 0>
URegularExpression* threadMatcher()
{
    static const Regex compiled = [] {
        UErrorCode status = U_ZERO_ERROR;
        Regex regex(uregex_open(reinterpret_cast<const UChar*>(Pattern), -1, Flags, nullptr, &status));
        if (U_FAILURE(status))
            regex.reset();
        return regex;
    }();
    thread_local const Regex matcher = []() -> Regex {
        if (!compiled)
            return {};
        UErrorCode status = U_ZERO_ERROR;
        Regex clone(uregex_clone(compiled.get(), &status));
        if (U_FAILURE(status))
            clone.reset();
        return clone;
    }();
    return matcher.get();
}

} // namespace morvi::icu
