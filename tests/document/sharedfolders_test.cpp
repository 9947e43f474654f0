// What another user on the machine could do through a folder everyone may write to: plant links
// for the program to follow, or own the folder it keeps unsaved text in.
#include "resources/resource.h"
#include "support/appfixture.h"
#include "support/plantedlink.h"
#include "text/journal.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class SharedFolderTest : public AppFixture {
protected:
    void TearDown() override {
        AppFixture::TearDown();
        CJournalFolder::SetRoot(QString());
        QDir(CJournalFolder::Path()).removeRecursively();
    }
    QString Refusal(const QString& link, const QString& target) const {
        return link + " is a link to " + target +
               " that another user made in a shared folder. It is not followed: that user could "
               "make it name any of your files.";
    }
    static mode_t Mode(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

// Save As onto another user's link asks for another name and writes nothing through it; the
// user's own link is followed, and the question names the file replaced.
TEST_F(SharedFolderTest, SaveAsNeverFollowsAPlantedLink) {
    const QString mine = WriteFile("planted.txt", "the user's own\n");
    const QString link = PlantLink(Path("shared"), "report.txt", mine);
    if (link.isEmpty())
        GTEST_SKIP() << "making a link that another user owns needs root";
    ASSERT_TRUE(Start());
    Type("typed text");
    ui.fileNames = {link, Path("other.txt")};
    ASSERT_TRUE(Exec(ID_FILE_SAVE_AS));
    ASSERT_EQ(ui.BoxTexts(), QStringList{Refusal(link, mine)});
    EXPECT_EQ(ReadFile(mine), "the user's own\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(Path("other.txt")), "typed text");
    EXPECT_EQ(Doc()->GetPathName(), Path("other.txt"));

    QFile::link(mine, Path("own-link.txt"));
    ui.boxes.clear();
    ui.fileNames = {Path("own-link.txt")};
    ASSERT_TRUE(Exec(ID_FILE_SAVE_AS));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ReadFile(mine), "typed text");
    EXPECT_TRUE(QFileInfo(Path("own-link.txt")).isSymLink());
}

// Printing to a PDF follows a link as saving does: the user's own to its target, another user's
// planted one not at all.
TEST_F(SharedFolderTest, PrintingToAPdfFollowsLinksAsSavingDoes) {
    ASSERT_TRUE(Start({WriteFile("in.txt", "printed\n")}));
    const QString old = WriteFile("old.pdf", "old pdf");
    QFile::link(old, Path("own.pdf"));
    QPrinter& printer = app->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("own.pdf"));
    app->SelectPrinter(printer);
    ASSERT_TRUE(Exec(ID_FILE_PRINT_DIRECT));
    EXPECT_TRUE(QFileInfo(Path("own.pdf")).isSymLink());
    EXPECT_TRUE(ReadFile(old).startsWith("%PDF"));

    const QString link = PlantLink(Path("shared"), "out.pdf", old);
    if (link.isEmpty())
        GTEST_SKIP() << "making a link that another user owns needs root";
    WriteFile("old.pdf", "old pdf");
    printer.setOutputFileName(link);
    ASSERT_TRUE(Exec(ID_FILE_PRINT_DIRECT));
    EXPECT_EQ(ui.BoxTexts(), QStringList{Refusal(link, old)});
    EXPECT_EQ(ReadFile(old), "old pdf");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QDir(Path("shared")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"out.pdf"});
}

// A file in a shared folder, edited and left unsaved by a kill; meanwhile another user put a link
// in its place. Recovering reads nothing through the link: the changes go onto the copy of the
// file kept beside the journal, in an untitled text.
TEST_F(SharedFolderTest, ARecoveredJournalNeverReachesItsFileThroughAPlantedLink) {
    const QString mine = WriteFile("mine.txt", "the user's own\n");
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a link that another user owns needs root";
    QDir().mkpath(Path("shared"));
    const QString file = WriteFile("shared/notes.txt", "notes\n");
    ASSERT_TRUE(Start({file}));
    Type("typed ");
    const QByteArray edited = View()->GetText();
    app->OnTerminationSignal(SIGTERM);
    app->ExitInstance();
    app.reset();
    QFile::remove(file);
    ASSERT_EQ(PlantLink(Path("shared"), "notes.txt", mine), file);

    ui.boxReplies = {IDYES};
    ASSERT_TRUE(Start());
    const QStringList boxes = ui.BoxTexts();
    ASSERT_GE(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith("Unsaved changes to " + file)) << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], Refusal(file, mine));
    EXPECT_EQ(View()->GetText(), edited);
    EXPECT_EQ(Frame()->windowTitle(), "Untitled");
    EXPECT_EQ(ReadFile(mine), "the user's own\n");
}

// The folder of journals is used only when it is the user's own folder, made private; otherwise
// the user is told once, and no journal is written.
TEST_F(SharedFolderTest, AJournalFolderNotTheUsersOwnIsNeverUsed) {
    CJournalFolder::SetRoot(Path("state"));
    const QString folder = Path("state/zorvek");
    QDir().mkpath(folder);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_TRUE(Start({WriteFile("f.txt", "text\n")}));
    Type("x");
    EXPECT_EQ(Mode(folder), 0700u); // the user's own, loose: made private
    ASSERT_NE(Doc()->Journal(), nullptr);
    Stop();
    app.reset();

    struct Case {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"a link to a folder", [&] { return QFile::link(Path("elsewhere"), folder); }},
        {"a file", [&] { return !WriteFile("state/zorvek", "").isEmpty(); }},
        {"another user's folder",
         [&] {
             return ::geteuid() == 0 && QDir().mkpath(folder) &&
                    ::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser) == 0;
         }},
    };
    QDir().mkpath(Path("elsewhere"));
    for (const Case& c : cases) {
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        if (!c.make()) {
            std::printf("skipped %s: needs root\n", c.what);
            continue;
        }
        ASSERT_TRUE(Start({WriteFile("f.txt", "text\n")}));
        Type("x");
        EXPECT_EQ(Doc()->Journal(), nullptr) << c.what;
        EXPECT_TRUE(Frame()->m_wndStatusBar.GetPaneText(0).startsWith(
            "Unsaved changes are not kept safe from a crash: " + folder +
            " is not a folder of "
            "yours alone"))
            << c.what << ": " << Frame()->m_wndStatusBar.GetPaneText(0).toStdString();
        EXPECT_TRUE(QDir(Path("elsewhere")).isEmpty()) << c.what;
        Stop();
        app.reset();
    }
}
} // namespace
