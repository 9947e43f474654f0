// Regular expressions, checked against the plain way: PCRE2 asked for each match in turn from
// the text's start, and replacements built one match at a time, on texts whose sizes cross each
// limit of the bulk replacement.
#include "reference/plaintext.h"
#include "text/regexfinder.h"
#include "text/regexpattern.h"
#include "text/replaceall.h"
#include "text/textdocument.h"
#include "text/textsearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Plain;

namespace {
size_t NextBoundary(const Bytes& s, size_t p) {
    do
        ++p;
    while (p < s.size() && !Boundary(s, p));
    return p;
}

size_t PrevBoundary(const Bytes& s, size_t p) {
    do
        --p;
    while (p > 0 && !Boundary(s, p));
    return p;
}

// Line ends of every kind made one LF each, and where each character of that text is in the
// text it came from.
struct LfText {
    explicit LfText(const Bytes& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            rawOf.push_back(i);
            normOf.push_back(text.size());
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                normOf.push_back(text.size() + 1), ++i; // inside the line end: past it
            text += s[i] == '\r' ? '\n' : s[i];
        }
        rawOf.push_back(s.size());
        normOf.push_back(text.size());
    }
    Bytes text;
    std::vector<size_t> rawOf;  // by position in `text`
    std::vector<size_t> normOf; // by position in the text it came from
};

// A pattern matched the plain way, by the rule of lines: unless it names a line break, each
// match lies within the line it starts in, the line alone its subject after the text before
// it; a pattern that names one is matched on the whole text, each line end in it one LF (but
// a pattern that names a CR, which sees the text's bytes as they are).
class Reference {
public:
    Reference(const Bytes& pattern, bool matchCase)
        : m_bSpans(ReadLinePattern(QByteArray::fromStdString(pattern)).spansLines),
          m_bOneLf(m_bSpans && pattern.find("\\r") == Bytes::npos &&
                   pattern.find("\\R") == Bytes::npos) {
        pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(context, m_bOneLf ? PCRE2_NEWLINE_LF : PCRE2_NEWLINE_ANYCRLF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_MULTILINE |
                                   (matchCase ? 0 : PCRE2_CASELESS),
                               &error, &offset, context);
        pcre2_compile_context_free(context);
        pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
        m_match = pcre2_match_data_create(10, nullptr);
    }
    ~Reference() {
        pcre2_match_data_free(m_match);
        pcre2_code_free(m_code);
    }
    // The first match starting at or after `at`; anchored: starting just there.
    bool From(const Bytes& s, size_t at, Match* m, bool anchored = false) {
        const uint32_t options = anchored ? PCRE2_ANCHORED : 0;
        if (m_bOneLf) {
            if (m_pLf == nullptr || m_pLfOf != &s || m_nLfSize != s.size()) {
                m_lf = std::make_unique<LfText>(s);
                m_pLf = m_lf.get();
                m_pLfOf = &s;
                m_nLfSize = s.size();
            }
            const LfText& lf = *m_pLf;
            if (!Run(lf.text, lf.text.size(), lf.normOf[at], options, m) ||
                (anchored && lf.rawOf[m->start] != at))
                return false;
            m_subject = &lf.text;
            *m = Match{lf.rawOf[m->start], lf.rawOf[m->end]};
            return true;
        }
        m_subject = &s;
        if (at > 0 && at < s.size() && s[at] == '\n' && s[at - 1] == '\r')
            ++at; // no match starts inside a line end
        if (m_bSpans)
            return Run(s, s.size(), at, options, m);
        while (at <= s.size()) {
            const size_t end = LineEnd(s, at);
            if (Run(s, end, at, options, m))
                return !anchored || m->start == at;
            if (anchored || end == s.size())
                return false;
            at = end + (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? 2 : 1);
        }
        return false;
    }
    // The first match from `from` (the last, with `last`) that starts by `to` and, unless only
    // its start counts, ends by `to`; a match starting at `to` only when empty.
    Match Find(const Bytes& s, size_t from, size_t to, bool last, bool startsOnly = false) {
        Match m, found;
        while (from <= to && From(s, from, &m) && m.start <= to) {
            if ((m.start < to || m.end == to) && (startsOnly || m.end <= to)) {
                found = m;
                if (!last)
                    break;
            }
            from = NextBoundary(s, m.start);
        }
        if (last && found.start != kNone)
            From(s, found.start, &m, true); // the groups of the one found
        return found;
    }
    // The last match ending by `to`, as a search forwards finds them: from ever longer
    // stretches before `to`, on long texts, where asking from the text's start for each match
    // would take too long.
    Match LastBackwards(const Bytes& s, size_t to) {
        for (size_t stretch = 2;; stretch *= 2) {
            size_t from = to > stretch ? to - stretch : 0;
            while (from > 0 && !Boundary(s, from))
                --from;
            const Match m = Find(s, from, to, true);
            if (m.start != kNone || from == 0)
                return m;
        }
    }
    // \0 to \9, \n, \t and \\ of the match just found.
    Bytes Expand(const Bytes&, const Bytes& with) {
        const Bytes& s = *m_subject;
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(m_match);
        Bytes out;
        for (size_t i = 0; i < with.size(); ++i) {
            const char c = i + 1 < with.size() && with[i] == '\\' ? with[++i] : 0;
            if (c >= '0' && c <= '9') {
                const size_t g = c - '0';
                if (static_cast<int>(g) < m_nSet && v[2 * g] != PCRE2_UNSET)
                    out += s.substr(v[2 * g], v[2 * g + 1] - v[2 * g]);
            } else if (c) {
                out += c == 'n' ? "\n" : c == 't' ? "\t" : c == '\\' ? "\\" : Bytes{'\\', c};
            } else {
                out += with[i];
            }
        }
        return out;
    }

private:
    // Where the line holding `at` ends; kept, as matches go along one line.
    size_t LineEnd(const Bytes& s, size_t at) {
        if (&s != m_pLineOf || at < m_nLineFrom || at > m_nLineEnd) {
            size_t end = at;
            while (end < s.size() && s[end] != '\n' && s[end] != '\r')
                ++end;
            m_pLineOf = &s;
            m_nLineFrom = at;
            m_nLineEnd = end;
        }
        return m_nLineEnd;
    }
    bool Run(const Bytes& s, size_t length, size_t at, uint32_t options, Match* m) {
        const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(s.data()), length, at,
                                   options, m_match, nullptr);
        if (rc < 0)
            return false;
        m_nSet = rc;
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(m_match);
        *m = Match{v[0], v[1]};
        return true;
    }

    bool m_bSpans;
    bool m_bOneLf;
    pcre2_code* m_code;
    pcre2_match_data* m_match;
    int m_nSet = 0; // the groups the last match sets, the whole match included
    const Bytes* m_subject = nullptr; // what the last match was found in
    const Bytes* m_pLineOf = nullptr;
    size_t m_nLineFrom = 0, m_nLineEnd = 0;
    std::unique_ptr<LfText> m_lf;
    const LfText* m_pLf = nullptr;
    const Bytes* m_pLfOf = nullptr;
    size_t m_nLfSize = 0;
};

// Replacing every match of the text as it was, one at a time: forwards, each search going on
// from the last match's end, or a character on from an empty match; backwards, each search
// ending at the last match's start, or a character back from an empty one.
Bytes ReplaceEach(const Bytes& s, const Bytes& find, const Bytes& with, bool matchCase,
                  bool backwards, int* count) {
    Reference re(find, matchCase);
    std::vector<std::pair<Match, Bytes>> edits;
    size_t from = 0, to = s.size();
    for (;;) {
        const Match m = backwards ? re.LastBackwards(s, to) : re.Find(s, from, to, false);
        if (m.start == kNone)
            break;
        edits.push_back({m, re.Expand(s, with)});
        const bool empty = m.end == m.start;
        if (!backwards && (!empty || m.end < s.size()))
            from = empty ? NextBoundary(s, m.end) : m.end;
        else if (backwards && (!empty || m.start > 0))
            to = empty ? PrevBoundary(s, m.start) : m.start;
        else
            break;
    }
    if (backwards)
        std::reverse(edits.begin(), edits.end());
    *count = static_cast<int>(edits.size());
    Bytes out;
    size_t copied = 0;
    for (const auto& [m, replacement] : edits) {
        out += s.substr(copied, m.start - copied) + replacement;
        copied = m.end;
    }
    return out + s.substr(copied);
}

// Line ends of every kind, letters that fold beyond ASCII, stray bytes, a cut sequence and a NUL.
const Bytes kFixture = "Err42x one\r\ntwo err7x\rCAF\xc3\x89 caf\xc3\xa9 \xce\xa3\xcf\x83\xcf\x82\n"
                       "a\xe9"
                       "b a\xc3\xa9"
                       "b \xe2\x82 q\x80q\n"
                       "\n  indented aa bb\r\n\0nul ab12ab\n";

struct PatternCase {
    const char* pattern;
    bool matchCase;
};
const PatternCase kPatterns[] = {
    {"err[0-9]+x", false},             // a class, folded
    {"err[0-9]+x", true},              //
    {"^", true},                       // empty matches at every line's start, whatever its end
    {"$", true},                       //
    {"^\\s*$", true},                  // blank lines
    {"x$|^t", true},                   // alternation at both anchors
    {"one\\r\\ntwo|x\\rC", true},      // across lines
    {"\\R", true},                     //
    {".", true},                       // a stray byte is no character
    {"a.b", true},                     //
    {"q.q", true},                     //
    {"\\w+", true},                    // letters beyond ASCII are word characters
    {"\\b\\w", true},                  //
    {"x*", true},                      // empty and not
    {"(\\w)\\1", true},                // a back-reference
    {"(ab)\\d+\\1", false},            //
    {"(?<=\\s)[a-z]+(?=\\s|$)", true}, // lookbehind and lookahead
    {"caf\xc3\xa9", false},            // folding beyond ASCII
    {"\xcf\x83+", false},              // three cases of sigma
    {"\\x{e9}", false},                //
    {"\\0", true},                     // the NUL
    // Within a line unless the pattern names a line break.
    {"\\s+$", true},                  // trailing blanks, never blank lines or line ends
    {"[^x]+", true},                   //
    {"\\W+", true},                    //
    {"$\\n", true},                    // a line end, whichever it is, and no half of one
    {"\\n\\s*", true},                 //
    {"[\\r\\n]+", true},               // named in a class
    {"e\\z|^", true},                  // the text's end
    {"\\w+(?=\\s)", true},              // a lookahead sees only the line
};

TEST(RegexSearch, FindIsTheFirstOrLastStartWithAMatch) {
    CTextDocument doc;
    doc.Insert(0, ToQ(kFixture));
    CTextSearch search;
    const size_t n = kFixture.size();
    for (const PatternCase& c : kPatterns) {
        SCOPED_TRACE(std::string(c.pattern) + (c.matchCase ? "" : " any case"));
        Reference re(c.pattern, c.matchCase);
        const SearchOptions options{c.matchCase, false, true};
        for (size_t from = 0; from <= n; from += 3) {
            for (size_t to = from; to <= n; to += 5) {
                for (int mode = 0; mode < 4; ++mode) {
                    const bool last = mode & 1, startsOnly = mode & 2;
                    SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to) +
                                 (last ? " last" : "") + (startsOnly ? " starts only" : ""));
                    const Match want = re.Find(kFixture, from, to, last, startsOnly);
                    long end = -1;
                    const long got = search.Find(doc, QByteArray(c.pattern), options, from, to,
                                                 last, &end, startsOnly);
                    // A range's ends move to a character's start, as the plain search's do.
                    if (!Boundary(kFixture, from) || !Boundary(kFixture, to))
                        continue;
                    ASSERT_EQ(got, want.start == kNone ? -1 : static_cast<long>(want.start));
                    if (got != -1)
                        ASSERT_EQ(end, static_cast<long>(want.end));
                }
            }
        }
    }
}

TEST(RegexSearch, WholeWordsAndExactMatches) {
    CTextDocument doc;
    doc.Insert(0, "cat category cat_x cat");
    CTextSearch search;
    const SearchOptions words{true, true, true};
    long end = -1;
    EXPECT_EQ(search.Find(doc, "cat\\w*", words, 1, -1, false, &end), 4);
    EXPECT_EQ(end, 12);
    EXPECT_EQ(search.Find(doc, "c.t", words, 0, -1, true, &end), 19);
    EXPECT_EQ(search.Find(doc, "cat", words, 1, 18, false), -1); // only in longer words
    // A selection is a match of its own when it is what a search from its start finds, the
    // whole text in sight.
    EXPECT_TRUE(search.IsMatch(doc, "cat(?= )", SearchOptions{true, false, true}, 0, 3));
    EXPECT_FALSE(search.IsMatch(doc, "cat\\w*", SearchOptions{true, false, true}, 4, 7));
    EXPECT_FALSE(search.IsMatch(doc, "\\w*", SearchOptions{true, false, true}, 0, 0));
    EXPECT_FALSE(search.IsMatch(doc, "cat", SearchOptions{true, false, true}, 4, 12));
    EXPECT_EQ(search.Replacement(doc, "<\\0>", SearchOptions{true, false, true}), "<cat>");
}

TEST(RegexSearch, InvalidPatternsSayWhyAndWhere) {
    const struct {
        const char* pattern;
        long offset;
    } cases[] = {{"(abc", 4}, {"a[b", 3}, {"x{3,1}", 5}, {"ab\\", 3}, {"a)b", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::optional<RegexError> error = CTextSearch::PatternError(c.pattern);
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->message.isEmpty());
        EXPECT_EQ(error->offset, c.offset);
        // A search for it finds nothing and says why.
        CTextSearch search;
        CTextDocument doc;
        doc.Insert(0, "(abc a[b xxx ab\\");
        EXPECT_EQ(search.Find(doc, c.pattern, SearchOptions{true, false, true}, 0, -1, false), -1);
        EXPECT_EQ(search.Failure(), error->message);
    }
    int groups = -1;
    EXPECT_FALSE(CTextSearch::PatternError("(a)(?:b)(c)", &groups));
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(HighestGroupIn("\\1\\\\9 \\3\\n"), 3);
}

TEST(RegexSearch, ABacktrackingPatternGivesUpAndSaysSo) {
    CTextDocument doc;
    doc.Insert(0, QByteArray(30, 'a'));
    CTextSearch search;
    EXPECT_EQ(search.Find(doc, "(a*)*b", SearchOptions{true, false, true}, 0, -1, false), -1);
    // PCRE2 stops such patterns itself or runs out of its limit; either way nothing breaks.
    EXPECT_EQ(search.Find(doc, "(?:a|aa)+$x", SearchOptions{true, false, true}, 0, -1, true), -1);
    EXPECT_TRUE(search.Failure().isEmpty()); // on so short a text, PCRE2 finds nothing: no fault

    // Past the JIT's stack (8 MiB) and PCRE2's match limit: nothing is found, and why is said.
    doc.Insert(0, QByteArray(2000000, 'a'));
    for (const char* pattern : {"(.)*x", "(a*)*b"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(search.Find(doc, pattern, SearchOptions{true, false, true}, 0, -1, false), -1);
        EXPECT_FALSE(search.Failure().isEmpty());
    }
    EXPECT_TRUE(search.Failure().contains("limit")) << search.Failure().toStdString();
}

TEST(RegexSearch, ReplaceAllIsTheMatchesOfTheTextAsItWas) {
    struct Case {
        const char* find;
        const char* with;
        bool matchCase;
        bool backwards;
        bool dense = false; // past 65,536 edits on the smaller texts already
    } cases[] = {
        {"(\\w)(\\w*)", "\\2\\1", true, false, true}, // back-references
        {"\\r?\\n|^a", "<\\0>\\t", true, false},      // `^` looks before the match
        {"(?<=b)a|\\n", "", true, false},             // so do lookbehinds
        {"x*", "-", true, false, true},               // empty matches, a character apart
        {"needle", "\\\\n\\q\\", false, false},       // escapes kept, sparse
        {"[a-z]+$", "\\0\\n", true, true},            // backwards, `$` at the range's end
        {"x*", "-", true, true, true},                //
        {"(\\w+) (\\w+)", "\\2 \\1\\3", false, true}, // a group the pattern lacks: nothing
    };
    RandomText random(11);
    CTextSearch search;
    for (size_t size : Sizes()) {
        const Bytes text = random.Text(size, true);
        for (const Case& c : cases) {
            if (c.dense && size > 2000000)
                continue;
            SCOPED_TRACE(std::to_string(size) + " [" + c.find + "] -> [" + c.with + "]" +
                         (c.backwards ? " backwards" : ""));
            int want = 0;
            const Bytes replaced =
                ReplaceEach(text, c.find, c.with, c.matchCase, c.backwards, &want);
            CTextDocument doc = Holding(text);
            ReplaceAllRequest request;
            request.find = c.find;
            request.with = c.with;
            request.options = SearchOptions{c.matchCase, false, true};
            request.backwards = c.backwards;
            request.selMin = request.selMax = c.backwards ? static_cast<long>(text.size()) : 0;
            ReplaceAllResult result =
                ReplaceAll(doc, search, request, [](double) { return false; });
            const Bytes got = TextOf(doc);
            ASSERT_EQ(got, replaced) << FirstDifference(got, replaced);
            EXPECT_EQ(result.found, want);
            if (!result.record.empty()) {
                SwapBulk(doc, result.record, true);
                const Bytes undone = TextOf(doc);
                ASSERT_EQ(undone, text) << FirstDifference(undone, text);
            }
        }
    }
}

TEST(RegexSearch, WhatAMatchLooksAtStaysAsItWasWhenTheQueueIsApplied) {
    // The queue is applied after 65,536 replacements: the next match looks back at (forwards)
    // or just past (backwards) the last one replaced.
    const long n = CBulkReplace::kMaxQueuedEdits;
    const struct {
        Bytes text;
        const char* find;
        bool backwards;
    } cases[] = {
        {"a" + Bytes(), "a|(?<=a)b", false},
        {"", "a$|\n", true},
    };
    Bytes forwards = "a", backwards;
    for (long i = 0; i < n; ++i) {
        forwards += "ab";
        backwards += "a\n";
    }
    backwards += "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        const Bytes& text = c.backwards ? backwards : forwards;
        int want = 0;
        const Bytes replaced = ReplaceEach(text, c.find, "x", true, c.backwards, &want);
        CTextDocument doc = Holding(text);
        CTextSearch search;
        ReplaceAllRequest request;
        request.find = c.find;
        request.with = "x";
        request.options = SearchOptions{true, false, true};
        request.backwards = c.backwards;
        request.selMin = request.selMax = c.backwards ? static_cast<long>(text.size()) : 0;
        const ReplaceAllResult result =
            ReplaceAll(doc, search, request, [](double) { return false; });
        EXPECT_EQ(result.found, want);
        EXPECT_EQ(TextOf(doc), replaced) << FirstDifference(TextOf(doc), replaced);
    }
}

TEST(RegexSearch, ReplacingASelectionThatMatchesStartsThere) {
    CTextDocument doc;
    doc.Insert(0, "k=1 k=22 k=333");
    CTextSearch search;
    ReplaceAllRequest request;
    request.find = "k=(\\d+)";
    request.with = "\\1=k";
    request.options = SearchOptions{true, false, true};
    request.selMin = 4;
    request.selMax = 8;
    request.selectionMatches = true;
    const ReplaceAllResult result = ReplaceAll(doc, search, request, [](double) { return false; });
    EXPECT_EQ(doc.Range(0, doc.Length()), "k=1 22=k 333=k");
    EXPECT_EQ(result.found, 1);             // after the selection
    EXPECT_EQ(result.selMin, doc.Length()); // after the last replacement
}
} // namespace

namespace {
// Replace All from the text's start, as the dialog starts it with the caret there.
Bytes ReplacedAll(const Bytes& text, const char* find, const char* with, const char* lineEnd) {
    CTextDocument doc = Holding(text);
    CTextSearch search;
    ReplaceAllRequest request;
    request.find = find;
    request.with = with;
    request.options = SearchOptions{true, false, true, lineEnd};
    request.selectionMatches = search.IsMatch(doc, find, request.options, 0, 0);
    ReplaceAll(doc, search, request, [](double) { return false; });
    return TextOf(doc);
}
} // namespace

// What users do every day, on each kind of line end: nothing splits a line end, blank lines
// stay, a new line is the text's own, and no empty match is made up at the caret.
TEST(RegexSearch, LinesAndLineEndsComeOutWhole) {
    const struct {
        Bytes text;
        const char* find;
        const char* with;
        const char* lineEnd;
        Bytes want;
    } cases[] = {
        {"a\r\nb\r\n", "$", ";", "\r\n", "a;\r\nb;\r\n;"},
        {"a  \n\nb \n", "\\s+$", "", "\n", "a\n\nb\n"},
        {"a  \r\n\r\nb \r\nc\t", "\\s+$", "", "\r\n", "a\r\n\r\nb\r\nc"},
        {"a \r\r b\r", "\\s+$", "", "\r", "a\r\r b\r"},
        {"a x\r\nb\r\n", "[^x]+", "-", "\r\n", "-x\r\n-\r\n"},
        {"a,b\r\n", ",", "\\n", "\r\n", "a\r\nb\r\n"},
        {"a\r\nb\r\nc", "\\n", "|", "\r\n", "a|b|c"},
        {"a\r\n\r\nb", "\\n\\n", "|", "\r\n", "a|b"},
        {"a\r\nb", "\\r\\n", "|", "\r\n", "a|b"}, // as the bytes are
        {"a\r\nb\n", "a\\n", "|", "\r\n", "|b\n"},
        {"xxa\n", "x*", "-", "\n", "--a-\n-"},
        {"a\nb\n", "\\z", "E", "\n", "a\nb\nE"},
        {"a\nb\n", "\\s*\\z", "", "\n", "a\nb"}, // the text's end looks past the lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        const Bytes got = ReplacedAll(c.text, c.find, c.with, c.lineEnd);
        EXPECT_EQ(got, c.want) << FirstDifference(got, c.want);
    }
}

// A search that goes round from the text's start, or backwards, sees the whole text: only its
// matches' starts are limited to the part before the caret.
TEST(RegexSearch, ASearchRoundOrBackSeesTheWholeText) {
    CTextDocument doc;
    doc.Insert(0, "foobar");
    CTextSearch search;
    const SearchOptions regex{true, false, true};
    long end = -1;
    for (const bool last : {false, true}) {
        EXPECT_EQ(search.Find(doc, "foo\\b", regex, 0, 3, last, &end, true), -1);
        EXPECT_EQ(search.Find(doc, "foo(?!bar)", regex, 0, 3, last, &end, true), -1);
        EXPECT_EQ(search.Find(doc, "foo\\B", regex, 0, 3, last, &end, true), 0);
        EXPECT_EQ(end, 3);
        EXPECT_EQ(search.Find(doc, "o+b", regex, 0, 3, last, &end, true), last ? 2 : 1);
        EXPECT_EQ(end, 4);
        EXPECT_EQ(search.Find(doc, "o+b", regex, 0, 3, last, &end, false), -1); // ends after 3
    }
}

TEST(RegexSearch, APatternSpansLinesOnlyWhenItNamesALineBreak) {
    const struct {
        const char* pattern;
        bool spans;
    } cases[] = {
        {"\\s+$", false},   {"[^x]+", false},       {"\\W\\S.", false},   {"a\\\\n", false},
        {"\\Q\\n\\E", false}, {"[[:space:]]+", false}, {"(?#\\n)a", false}, {"\\x{0b}", false},
        {"\\n", true},      {"\\r", true},          {"\\R", true},        {"\\v", true},
        {"[\\n]", true},    {"\\x0a", true},        {"\\x{D}", true},     {"\\012", true},
        {"\\cJ", true},     {"\\o{15}", true},      {"\\N{U+000A}", true}, {"a\\z", true},
        {"\\Z", true},      {"a\nb", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLinePattern(c.pattern).spansLines, c.spans) << c.pattern;
    // A \n is any line end, outside classes and lookbehinds; `$` is never inside a CR LF.
    EXPECT_EQ(ReadLinePattern("a\\n[\\n](?<=\\n)$\\$[$]").matched,
              "a(?>\\r\\n|\\n|\\r)[\\n](?<=\\n)(?!(?<=\\r)\\n)$\\$[$]");
    EXPECT_EQ(ReadLinePattern("\\r?\\n").matched, "\\r?\\n"); // the bytes, as it names CR
}
