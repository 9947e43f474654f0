// How a regular expression meets the lines of a text. A pattern matches within one line unless
// it names a line break itself (\n, \r, \R, \v, a code of CR or LF, such a character as it is,
// or \z and \Z, which look past the lines to the text's end); only then may a match span lines.
// A line ends with CR LF, LF or CR: `$` never matches between the CR and the LF of one, and a
// `\n` stands for whichever line end is there, unless the pattern names a CR itself: it then
// deals in the text's bytes, and its `\n` is an LF.
#pragma once

#include <QByteArray>

struct LinePattern {
    QByteArray matched;      // the pattern as it is to be compiled
    bool spansLines = false; // whether its matches may span lines
};

LinePattern ReadLinePattern(const QByteArray& pattern);
