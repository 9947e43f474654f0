/*
 * Searches a text's bytes with PCRE2. Compile first checks the pattern as written, then swaps in
 * the line-aware form that ReadLinePattern gives, JIT-compiles it and works out how far back a
 * match may look. Match runs one search into match data the finder keeps. Expand reads that data,
 * so it speaks only of the latest Match that found something. HighestGroupIn scans a replacement
 * for the groups it names.
 */
#include "text/regexfinder.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "text/regexpattern.h"

#include <algorithm>

namespace {
QString ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer));
}

// The JIT's stack grows up to this for patterns that backtrack deeply.
constexpr PCRE2_SIZE kJitStackMax = 8 << 20;
} // namespace

// Owns the four PCRE2 objects. PCRE2's free functions do nothing on null, so a Pcre left half-made
// by a failed compile is torn down too.
struct CRegexFinder::Pcre {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    ~Pcre() {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

std::unique_ptr<CRegexFinder> CRegexFinder::Compile(const QByteArray& pattern, bool matchCase,
                                                    RegexError* error) {
    std::unique_ptr<CRegexFinder> finder(new CRegexFinder(pattern, matchCase));
    finder->m_pcre = std::make_unique<Pcre>();
    Pcre& p = *finder->m_pcre;
    pcre2_compile_context* compile = pcre2_compile_context_create(nullptr);
    // A line ends with CR LF, LF or CR, as the text's lines do.
    pcre2_set_newline(compile, PCRE2_NEWLINE_ANYCRLF);
    const uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_MULTILINE |
                             (matchCase ? 0 : PCRE2_CASELESS);
    int code = 0;
    PCRE2_SIZE offset = 0;
    const auto compiled = [&](const QByteArray& text) {
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.constData()), text.size(), options,
                             &code, &offset, compile);
    };
    // The pattern as written is checked first: an error is said where the user wrote it.
    p.code = compiled(pattern);
    if (p.code) {
        const LinePattern lines = ReadLinePattern(pattern);
        finder->m_bSpansLines = lines.spansLines;
        // When the rewritten form does not compile, the pattern as written is kept and used as it
        // is.
        if (pcre2_code* matched = compiled(lines.matched)) {
            pcre2_code_free(p.code);
            p.code = matched;
        }
    }
    pcre2_compile_context_free(compile);
    // Only a failure of the pattern as written gets here, so the code and offset reported are
    // those of the user's own text.
    if (!p.code) {
        if (error)
            *error = RegexError{ErrorText(code), static_cast<long>(offset)};
        return nullptr;
    }
    // Without the JIT (a machine it does not know) the same matches are found, more slowly.
    pcre2_jit_compile(p.code, PCRE2_JIT_COMPLETE);
    uint32_t groups = 0;
    pcre2_pattern_info(p.code, PCRE2_INFO_CAPTURECOUNT, &groups);
    finder->m_nGroups = static_cast<int>(groups);
    uint32_t behind = 0;
    pcre2_pattern_info(p.code, PCRE2_INFO_MAXLOOKBEHIND, &behind);
    // Lookbehinds inside lookbehinds add up: twice the longest, in bytes, and a margin for the
    // line break that `^` looks at.
    finder->m_nContextBefore = 4 * (2 * static_cast<long>(behind) + pattern.size()) + 16;
    p.match = pcre2_match_data_create_from_pattern(p.code, nullptr);
    p.context = pcre2_match_context_create(nullptr);
    // The JIT stack starts at 32 KiB and may grow to kJitStackMax; beyond that the match fails and
    // Match returns kFailed.
    p.stack = pcre2_jit_stack_create(32 << 10, kJitStackMax, nullptr);
    pcre2_jit_stack_assign(p.context, nullptr, p.stack);
    return finder;
}

CRegexFinder::CRegexFinder(const QByteArray& pattern, bool matchCase)
    : m_pattern(pattern), m_bMatchCase(matchCase) {}

CRegexFinder::~CRegexFinder() = default;

CRegexFinder::Result CRegexFinder::Match(const char* subject, long length, long from, long* start,
                                         long* end) {
    const int rc = pcre2_match(m_pcre->code, reinterpret_cast<PCRE2_SPTR>(subject), length, from,
                               0, m_pcre->match, m_pcre->context);
    // Any other negative code is a failure, such as a limit that was reached; its text is kept for
    // Failure.
    if (rc == PCRE2_ERROR_NOMATCH)
        return kNotFound;
    if (rc < 0) {
        m_failure = ErrorText(rc);
        return kFailed;
    }
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(m_pcre->match);
    // \K in a lookahead can put the end before the start: the match is then empty at its end.
    *start = static_cast<long>(std::min(v[0], v[1]));
    *end = static_cast<long>(v[1]);
    return kFound;
}

// Only one digit follows a backslash, so \10 is group 1 followed by a 0. For example, with group 1
// matching "xy", a\1b gives axyb.
QByteArray CRegexFinder::Expand(const QByteArray& with, const char* subject,
                                const QByteArray& lineEnd) const {
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(m_pcre->match);
    const uint32_t pairs = pcre2_get_ovector_count(m_pcre->match);
    QByteArray out;
    out.reserve(with.size());
    for (qsizetype i = 0; i < with.size(); ++i) {
        const char c = with[i];
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (c != '\\' || i + 1 == with.size()) {
            out += c;
            continue;
        }
        const char next = with[++i];
        if (next >= '0' && next <= '9') {
            const uint32_t group = next - '0';
            // A group past the ovector, one that took no part in the match, or one that matched
            // nothing adds nothing.
            if (group < pairs && v[2 * group] != PCRE2_UNSET && v[2 * group] < v[2 * group + 1])
                out.append(subject + v[2 * group], v[2 * group + 1] - v[2 * group]);
        } else if (next == 'n') {
            out += lineEnd;
        } else if (next == 't') {
            out += '\t';
        } else if (next == '\\') {
            out += '\\';
        } else {
            out += '\\';
            out += next;
        }
    }
    return out;
}

int HighestGroupIn(const QByteArray& with) {
    int highest = 0;
    // The bound skips a trailing backslash. Stepping over the escaped character keeps \\1 from
    // counting as group 1, just as in Expand, and \0 never raises the count.
    for (qsizetype i = 0; i + 1 < with.size(); ++i) {
        if (with[i] != '\\')
            continue;
        const char next = with[++i];
        if (next >= '1' && next <= '9')
            highest = std::max(highest, next - '0');
    }
    return highest;
}
