#include "text/regexpattern.h"

#include <cctype>
#include <vector>

namespace {
bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The length of the escape at `i` (a backslash), its braces, digits or letter included.
qsizetype EscapeLength(const QByteArray& p, qsizetype i) {
    const qsizetype n = p.size();
    if (i + 1 >= n)
        return n - i;
    const char c = p[i + 1];
    const auto through = [&](char close) {
        const qsizetype e = p.indexOf(close, i + 3);
        return e < 0 ? n - i : e + 1 - i;
    };
    const char after = i + 2 < n ? p[i + 2] : 0;
    if ((c == 'x' || c == 'o' || c == 'N' || c == 'p' || c == 'P' || c == 'g' || c == 'k') &&
        after == '{')
        return through('}');
    if ((c == 'g' || c == 'k') && (after == '<' || after == '\''))
        return through(after == '<' ? '>' : '\'');
    if (c == 'x') {
        qsizetype len = 2;
        while (len < 4 && i + len < n && IsHex(p[i + len]))
            ++len;
        return len;
    }
    if (c == '0') {
        qsizetype len = 2;
        while (len < 4 && i + len < n && p[i + len] >= '0' && p[i + len] <= '7')
            ++len;
        return len;
    }
    if (c == 'c' || ((c == 'p' || c == 'P') && after))
        return std::min<qsizetype>(3, n - i);
    return 2;
}

// The character an escape stands for, or -1 when it stands for no single character.
long EscapeCode(const QByteArray& e) {
    if (e.size() < 2)
        return -1;
    const char c = e[1];
    bool ok = false;
    long code = -1;
    if (c == 'n')
        return '\n';
    if (c == 'r')
        return '\r';
    if (c == 'c' && e.size() == 3)
        return std::toupper(static_cast<unsigned char>(e[2])) ^ 0x40;
    if (c == 'x')
        code = e.startsWith("\\x{") ? e.mid(3, e.size() - 4).toLong(&ok, 16)
                                    : (e.size() == 2 ? 0 : e.mid(2).toLong(&ok, 16));
    else if (c == '0')
        code = e.mid(1).toLong(&ok, 8);
    else if (c == 'o' && e.startsWith("\\o{"))
        code = e.mid(3, e.size() - 4).toLong(&ok, 8);
    else if (c == 'N' && e.startsWith("\\N{U+"))
        code = e.mid(5, e.size() - 6).toLong(&ok, 16);
    return ok || (c == 'x' && e.size() == 2) ? code : -1;
}
} // namespace

namespace {
// `anyLineEnd`: a \n outside a class stands for any line end.
LinePattern Read(const QByteArray& p, bool anyLineEnd, bool* namesCr) {
    LinePattern out;
    const qsizetype n = p.size();
    bool inClass = false;
    // Each open group: whether it is a lookbehind, where a line end of two lengths cannot go.
    std::vector<bool> groups;
    int lookbehinds = 0;
    for (qsizetype i = 0; i < n;) {
        const char c = p[i];
        if (c == '\\' && i + 1 < n && p[i + 1] == 'Q') { // quoted as it is, up to \E
            const qsizetype e = p.indexOf("\\E", i + 2);
            const qsizetype stop = e < 0 ? n : e + 2;
            const QByteArray quoted = p.mid(i, stop - i);
            out.spansLines = out.spansLines || quoted.contains('\n') || quoted.contains('\r');
            *namesCr = *namesCr || quoted.contains('\r');
            out.matched += quoted;
            i = stop;
            continue;
        }
        if (c == '\\') {
            const QByteArray e = p.mid(i, EscapeLength(p, i));
            const long code = EscapeCode(e);
            const bool names = code == '\n' || code == '\r' || e == "\\R" || e == "\\v" ||
                               (!inClass && (e == "\\z" || e == "\\Z"));
            out.spansLines = out.spansLines || names;
            *namesCr = *namesCr || code == '\r';
            if (anyLineEnd && !inClass && code == '\n' && lookbehinds == 0)
                out.matched += "(?>\\r\\n|\\n|\\r)";
            else
                out.matched += e;
            i += e.size();
            continue;
        }
        out.spansLines = out.spansLines || c == '\n' || c == '\r';
        *namesCr = *namesCr || c == '\r';
        if (inClass) {
            if (c == '[' && i + 1 < n && p[i + 1] == ':') { // a POSIX class inside, [:alpha:]
                const qsizetype e = p.indexOf(":]", i + 2);
                const qsizetype stop = e < 0 ? n : e + 2;
                out.matched += p.mid(i, stop - i);
                i = stop;
                continue;
            }
            inClass = c != ']';
            out.matched += c;
            ++i;
            continue;
        }
        if (c == '[') {
            inClass = true;
            out.matched += c;
            ++i;
            if (i < n && p[i] == '^')
                out.matched += p[i++];
            if (i < n && p[i] == ']') // first in the class, a bracket stands for itself
                out.matched += p[i++];
            continue;
        }
        if (c == '(' && p.mid(i, 3) == "(?#") { // a comment
            const qsizetype e = p.indexOf(')', i);
            const qsizetype stop = e < 0 ? n : e + 1;
            out.matched += p.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == '(') {
            const bool behind = p.mid(i, 4) == "(?<=" || p.mid(i, 4) == "(?<!";
            groups.push_back(behind);
            lookbehinds += behind ? 1 : 0;
        } else if (c == ')' && !groups.empty()) {
            lookbehinds -= groups.back() ? 1 : 0;
            groups.pop_back();
        }
        if (c == '$')
            out.matched += "(?!(?<=\\r)\\n)$"; // not inside a CR LF
        else
            out.matched += c;
        ++i;
    }
    return out;
}
} // namespace

LinePattern ReadLinePattern(const QByteArray& pattern) {
    // A pattern that names a CR deals in the text's bytes: its \n is an LF.
    bool namesCr = false;
    const LinePattern anyEnd = Read(pattern, true, &namesCr);
    return namesCr ? Read(pattern, false, &namesCr) : anyEnd;
}
