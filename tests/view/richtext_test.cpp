#include "resources/resource.h"
#include "support/appfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QImage>

namespace {
using RichTextTest = AppFixture;

const QByteArray kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}{\\colortbl ;\\red200\\green0"
                        "\\blue0;}\\f0\\fs32 Title\\par\\plain plain \\b bold\\b0  \\cf1 red\\cf0  "
                        "caf\\'e9\\'01\\par}";

// A text shown formatted is saved as plain text: over a file that holds rich text, only when the
// user says so (No, the default, offers Save As instead).
TEST_F(RichTextTest, SavingAFormattedTextOverRichTextAsksFirst) {
    const QString rtf = WriteFile("Report.rtf", kRtf);
    const QString other = WriteFile("other.rtf", "  {\\rtf1 other}");
    const QString prompt = Path("Report.rtf") +
                           " is rich text. Saving writes plain text and loses its formatting. "
                           "Save it as plain text?";
    ASSERT_TRUE(Start());
    Exec(ID_VIEW_READONLY);
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(rtf));
    Exec(ID_VIEW_READONLY); // editable, still shown formatted
    View()->SetSel(0, 0);
    View()->ReplaceSel("x");

    Exec(ID_FILE_SAVE); // Cancel: nothing written
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, prompt);
    EXPECT_TRUE(ui.boxes[0].flags & MB_DEFBUTTON2);
    EXPECT_EQ(ReadFile(rtf), kRtf);
    EXPECT_TRUE(Doc()->IsModified());

    // No: Save As, which asks again over another rich text and saves under a new name.
    ui.boxReplies = {IDNO, IDNO};
    ui.fileNames = {other, Path("plain.txt")};
    Exec(ID_FILE_SAVE);
    EXPECT_EQ(ui.saveInitials.size(), 2);
    EXPECT_EQ(ReadFile(rtf), kRtf);
    EXPECT_EQ(ReadFile(other), "  {\\rtf1 other}");
    EXPECT_EQ(ReadFile(Path("plain.txt")), View()->GetText());
    EXPECT_FALSE(Doc()->IsModified());

    // Yes: written over it as plain text.
    View()->ReplaceSel("y");
    ui.boxes.clear();
    ui.boxReplies = {IDYES};
    ui.fileNames = {rtf};
    Exec(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ReadFile(rtf), View()->GetText());
}

TEST_F(RichTextTest, ReadOnlyShowsItFormattedEditableShowsTheSource) {
    const QString rtf = WriteFile("Report.RTF", kRtf);
    ASSERT_TRUE(Start());
    Exec(ID_VIEW_READONLY);
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(rtf));
    EXPECT_EQ(View()->GetText(), "Title\nplain bold red caf\xc3\xa9\x01\n");
    const int title = View()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL) & 0xFF;
    const int bold = View()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 12UL) & 0xFF;
    EXPECT_NE(title, bold);
    EXPECT_EQ(View()->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, bold), 1);
    EXPECT_EQ(View()->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, title), 16);
    QApplication::processEvents(); // the character 1 still raises the warning
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0),
              "The file is probably non-text; a switch to hex-view is suggested.");
    View()->SetSel(6, 16);
    Exec(ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), "plain bold");
    // Saved as plain text of what is shown.
    ui.fileNames = {Path("out.txt")};
    Exec(ID_VIEW_READONLY);
    Exec(ID_FILE_SAVE_AS);
    EXPECT_EQ(ReadFile(Path("out.txt")), View()->GetText());
    // Editable: the source.
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(rtf));
    EXPECT_EQ(View()->GetText(), kRtf);
}

TEST_F(RichTextTest, OnlyANameEndingInRtfIsReadAsRichText) {
    ASSERT_TRUE(Start());
    Exec(ID_VIEW_READONLY);
    for (const char* name : {"x.rtf.txt", "rtf", "notrtf"}) {
        ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(WriteFile(name, kRtf)));
        EXPECT_EQ(View()->GetText(), kRtf) << name;
    }
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(WriteFile("a.rtf", kRtf)));
    EXPECT_NE(View()->GetText(), kRtf);
}

// A file is rich text by what it starts with, not by its name: anything else under a .rtf name
// loads as plain text, byte for byte, with its lines.
TEST_F(RichTextTest, AFileNamedRtfThatIsNotRichTextLoadsAsPlainText) {
    ASSERT_TRUE(Start());
    Exec(ID_VIEW_READONLY);
    const QByteArray spaces(1 << 21, ' '); // longer than a piece of the stream
    struct {
        QByteArray bytes;
        long lines;
    } cases[] = {
        {"first line\r\nsecond {\\b line}\r\nlast", 3},
        {"first line\nsecond line\n", 3},
        {"caf\xc3\xa9\r\n\\par\x01", 2},
        {"  \n {\\rt", 2},
        {"", 1},
        {spaces + "\nx", 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(WriteFile("x.rtf", c.bytes)));
        EXPECT_EQ(View()->GetText(), c.bytes) << c.bytes.left(20).toStdString();
        EXPECT_EQ(View()->GetLineCount(), c.lines) << c.bytes.left(20).toStdString();
    }
    // White space may come before rich text, which may be longer than a piece of the stream.
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(
        WriteFile("y.rtf", " \r\n{\\rtf1 " + spaces + "x\\par}\r\n")));
    EXPECT_EQ(View()->GetText(), spaces + "x\r\n");
}

TEST_F(RichTextTest, StylesFollowTheDefaultFontAndStayWhenTheColoursChange) {
    ASSERT_TRUE(Start());
    Exec(ID_VIEW_READONLY);
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(
        WriteFile("f.rtf", "{\\rtf1\\deff1{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}"
                           "a\\f0\\b b\\plain c{\\v hidden}{\\pict 00}\\strike d}")));
    EXPECT_EQ(View()->GetText(), "abc\xe2\x96\xa3"
                                 "d");
    const auto style = [&](unsigned long pos) {
        return static_cast<unsigned long>(
            View()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos) & 0xFF);
    };
    const auto face = [&](unsigned long pos) {
        char name[64] = {};
        View()->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style(pos), name);
        return std::string(name);
    };
    const auto check = [&] {
        EXPECT_EQ(face(0), "DejaVu Serif");
        EXPECT_EQ(face(1), "DejaVu Sans");
        EXPECT_EQ(View()->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style(1)), 1);
        EXPECT_EQ(style(2), style(0));
        EXPECT_EQ(View()->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8UL, 5L), 0);
        EXPECT_NE(View()->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8UL, 6L), 0);
    };
    check();
    Exec(ID_VIEW_READONLY); // a new background colour defines the styles again
    check();
}

// Each formatted line is as high as its own tallest character, in steps of the height of most of
// the text: a huge heading leaves the lines around it as close as ever, and the caret, clicks,
// scrolling and painting follow the rows, wrapped or not.
TEST_F(RichTextTest, EachFormattedLineTakesItsOwnHeight) {
    QByteArray rtf =
        "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 line 0\\par{\\fs200 Big}\\par ";
    for (int i = 2; i < 80; ++i)
        rtf += "line " + QByteArray::number(i) + "\\par ";
    rtf += "{\\fs9999 x}\\par after}"; // far taller than the view
    ASSERT_TRUE(Start());
    Exec(ID_VIEW_READONLY);
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(WriteFile("big.rtf", rtf)));
    const auto sci = [&](unsigned int message, unsigned long w = 0, long l = 0) {
        return static_cast<long>(View()->SendScintilla(message, w, l));
    };
    const auto start = [&](long line) {
        return sci(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    };
    const auto y = [&](long line) {
        return sci(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, start(line));
    };
    const auto caretLine = [&] {
        return sci(QsciScintillaBase::SCI_LINEFROMPOSITION,
                   sci(QsciScintillaBase::SCI_GETCURRENTPOS));
    };
    const auto fontHeight = [&](int points) {
        QFont font("DejaVu Sans");
        font.setPointSize(points);
        const QFontMetrics metrics(font, View()->viewport());
        return metrics.ascent() + metrics.descent();
    };
    const QWidget* viewport = View()->viewport();
    Exec(ID_VIEW_LINENUMBERS);
    for (const bool wrap : {false, true}) {
        if (View()->m_bWordWrap != wrap)
            Exec(ID_VIEW_WORDWRAP);
        sci(QsciScintillaBase::SCI_DOCUMENTSTART);
        QApplication::processEvents();
        const long unit = sci(QsciScintillaBase::SCI_TEXTHEIGHT, 0);
        EXPECT_LE(unit, fontHeight(10) + 2) << wrap;
        for (long line : {2, 3, 10})
            EXPECT_EQ(y(line + 1) - y(line), unit) << wrap << " line " << line;
        const long big = y(2) - y(1);
        EXPECT_GE(big, fontHeight(100)) << wrap;
        EXPECT_LT(big, fontHeight(100) + unit) << wrap;
        EXPECT_EQ(big % unit, 0) << wrap;

        // The painted text: the big word across its row, the next line right below it.
        const QImage shot = View()->viewport()->grab().toImage();
        const auto ink = [&](long top, long bottom) {
            int dark = 0;
            for (long row = std::max(top, 0L); row < std::min<long>(bottom, shot.height()); ++row)
                for (int x = 0; x < shot.width(); ++x)
                    dark += qGray(shot.pixel(x, row)) < 128;
            return dark;
        };
        EXPECT_GT(ink(y(1) + big / 2, y(2)), 100) << wrap;
        EXPECT_GT(ink(y(2), y(3)), 0) << wrap;
        EXPECT_GT(ink(y(3), y(4)), 0) << wrap;
        // Its number stands on its baseline, low in its row.
        const long margin = sci(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0);
        long numberTop = -1;
        for (long row = y(1); row < y(2) && numberTop < 0; ++row)
            for (int x = 0; x < margin; ++x)
                if (qGray(shot.pixel(x, row)) < 160)
                    numberTop = row;
        EXPECT_GT(numberTop, y(1) + big / 2) << wrap;

        // Up and down go a row at a time; a click anywhere in the tall row is on its line.
        for (long expected : {1, 2, 3, 2, 1, 0}) {
            sci(expected > caretLine() ? QsciScintillaBase::SCI_LINEDOWN
                                       : QsciScintillaBase::SCI_LINEUP);
            EXPECT_EQ(caretLine(), expected) << wrap;
        }
        const long x = sci(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, start(1)) + 3;
        for (long at : {y(1) + 1, y(1) + big / 2, y(2) - 1})
            EXPECT_EQ(sci(QsciScintillaBase::SCI_LINEFROMPOSITION,
                          sci(QsciScintillaBase::SCI_POSITIONFROMPOINT, x, at)),
                      1)
                << wrap << " at " << at;
        EXPECT_EQ(sci(QsciScintillaBase::SCI_LINEFROMPOSITION,
                      sci(QsciScintillaBase::SCI_POSITIONFROMPOINT, x, y(2) + 1)),
                  2)
            << wrap;

        // Going to a tall row from above shows it whole; a row taller than the view, from its
        // top. Down leaves it for the next line.
        sci(QsciScintillaBase::SCI_GOTOPOS, start(70));
        sci(QsciScintillaBase::SCI_GOTOPOS, start(1));
        EXPECT_GE(y(1), 0) << wrap;
        EXPECT_LE(y(2), viewport->height()) << wrap;
        sci(QsciScintillaBase::SCI_GOTOPOS, start(80));
        EXPECT_EQ(y(80), 0) << wrap;
        EXPECT_GT(y(81) - y(80), viewport->height()) << wrap;
        // The huge letter is wider than the view: wrapped, its line end is a row of its own.
        const auto press = [&](unsigned int key, int times) {
            for (int i = 0; i < times; ++i)
                sci(key);
            return caretLine();
        };
        EXPECT_EQ(press(QsciScintillaBase::SCI_LINEDOWN, wrap ? 2 : 1), 81) << wrap;
        EXPECT_EQ(press(QsciScintillaBase::SCI_LINEUP, 1), 80) << wrap;
        EXPECT_EQ(press(QsciScintillaBase::SCI_LINEUP, wrap ? 2 : 1), 79) << wrap;
    }
    // Edited, a line is as high as what it holds now: the big word split in two lines, joined
    // again, then replaced.
    const long unit = sci(QsciScintillaBase::SCI_TEXTHEIGHT, 0);
    const long big = y(2) - y(1);
    Exec(ID_VIEW_READONLY); // editable, still shown formatted
    const auto edit = [&](long from, long to, const char* text) {
        View()->SetSel(from, to);
        View()->ReplaceSel(text);
        QApplication::processEvents();
    };
    edit(start(1) + 1, start(1) + 1, "\n");
    EXPECT_EQ(y(2) - y(1), big);
    EXPECT_EQ(y(3) - y(2), big);
    EXPECT_EQ(y(4) - y(3), unit);
    edit(start(2) - 1, start(2), "");
    EXPECT_EQ(y(2) - y(1), big);
    EXPECT_EQ(y(3) - y(2), unit);
    edit(start(1), start(1) + 3, "b"); // typed text takes the first format, the body's here
    EXPECT_EQ(y(2) - y(1), unit);
    // The empty line at the end has no character to take a height from: one display line, even
    // where the text's first format (which the component gives it) is a big one.
    const auto displayLines = [&](long line) {
        return sci(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line + 1) -
               sci(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line);
    };
    ui.boxReplies = {IDNO}; // the edits are not saved
    Exec(ID_VIEW_READONLY);
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(
        WriteFile("lead.rtf", "{\\rtf1\\fs20{\\fs200 Big}\\par body text\\par}")));
    View()->viewport()->grab(); // laid out where it is shown
    QApplication::processEvents();
    EXPECT_GT(displayLines(0), 5);
    EXPECT_EQ(displayLines(1), 1);
    EXPECT_EQ(displayLines(2), 1);
    // A plain text after it: every line one display line again.
    ASSERT_TRUE(app->DocTemplate()->OpenDocumentFile(WriteFile("plain.txt", "a\nb\nc\n")));
    EXPECT_EQ(y(3) - y(2), sci(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    EXPECT_EQ(y(2) - y(1), sci(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
}
} // namespace
