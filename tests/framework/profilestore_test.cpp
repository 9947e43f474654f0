/*
 * Tests of a settings store that keeps each profile in an INI-style file under a company folder,
 * with the root moved to a temporary folder for every test. Each test writes through a
 * CProfileStore, flushing or destroying it, then checks the file's bytes or a fresh store's
 * values. They cover exact round trips of awkward names and values, damaged and hand-edited files,
 * two stores merging their writes, files that are not regular or are too large, removal, and
 * private file modes.
 */
#include "framework/profilestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class ProfileStoreTest : public ::testing::Test {
protected:
    // Every store made during a test resolves its files under this temporary root, so no real
    // settings are touched.
    void SetUp() override { CProfileStore::SetConfigRoot(root.path()); }
    void TearDown() override {
        // Restores the root configured through the environment, so later suites do not use this
        // fixture's temporary folder once it is deleted.
        CProfileStore::SetConfigRoot(qEnvironmentVariable("ZORVEK_TEST_CONFIG"));
    }
    QString Conf(const char* name) const {
        // Makes the company folder first, so a test can write a file there before any store has
        // created it.
        QDir(root.path()).mkpath("Vantreth Plc");
        return root.filePath(QStringLiteral("Vantreth Plc/%1.conf").arg(name));
    }
    static void Write(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QTemporaryDir root;
};

TEST_F(ProfileStoreTest, SectionsKeepTheirNamesAndValuesReadBackExactly) {
    // Newlines, a CR, a tab, a backslash, an equals sign and trailing spaces must all survive the
    // file's line syntax unchanged.
    const QString tricky = QStringLiteral("line 1\nline 2\r\n\ttab \\ back=slash  ");
    {
        CProfileStore store("Vantreth Plc", "Zorvek");
        store.WriteProfileInt("Editor/Viewer Settings", "nTabWidth", 7);
        store.WriteProfileString("Search & Replace Settings", "0", tricky);
        store.WriteProfileInt("Editor/Viewer Settings", "neg", -2147483647 - 1);
        store.Flush();
    }
    const QString file = root.filePath("Vantreth Plc/Zorvek.conf");
    const QByteArray text = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A section name with a slash stays one literal section header rather than becoming a nested
    // group.
    EXPECT_TRUE(text.contains("[Editor/Viewer Settings]\n"));
    EXPECT_TRUE(text.contains("nTabWidth=7\n"));

    CProfileStore store("Vantreth Plc", "Zorvek");
    EXPECT_EQ(store.GetProfileInt("Editor/Viewer Settings", "nTabWidth", 3), 7);
    EXPECT_EQ(store.GetProfileInt("Editor/Viewer Settings", "neg", 0), -2147483647 - 1);
    EXPECT_EQ(store.GetProfileString("Search & Replace Settings", "0"), tricky);
    EXPECT_EQ(store.GetProfileInt("Editor/Viewer Settings", "missing", 42), 42);
    EXPECT_EQ(store.GetProfileString("Nowhere", "x", "dflt"), "dflt");
}

TEST_F(ProfileStoreTest, CorruptLinesAreIgnoredAndNonNumbersReadAsTheDefault) {
    QDir(root.path()).mkpath("Vantreth Plc");
    QFile f(root.filePath("Vantreth Plc/Zorvek.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Text before any section, a key with no name, an unclosed header and non-UTF-8 bytes must be
    // skipped without losing the valid keys around them.
    f.write("garbage before any section\n[S]\nn=12abc\nok=5\n=novalue\n[broken\n\xff\xfe\n");
    f.close();
    CProfileStore store("Vantreth Plc", "Zorvek");
    // A value that only starts with digits gives the default, not 12.
    EXPECT_EQ(store.GetProfileInt("S", "n", 9), 9);
    EXPECT_EQ(store.GetProfileInt("S", "ok", 9), 5);
}

TEST_F(ProfileStoreTest, AHandEditedFileIsReadAsWrittenAndKeepsItsCommentsWhenWritten) {
    const QString file = Conf("Zorvek");
    Write(file, "; tuned by hand\n[Editor/Viewer Settings]\nbWordWrap = 0\nNTABWIDTH=5\n");
    {
        CProfileStore store("Vantreth Plc", "Zorvek");
        EXPECT_EQ(store.GetProfileInt("Editor/Viewer Settings", "bWordWrap", 1), 0);
        // Key names match regardless of case: nTabWidth finds NTABWIDTH.
        EXPECT_EQ(store.GetProfileInt("Editor/Viewer Settings", "nTabWidth", 3), 5);
        store.WriteProfileInt("Editor/Viewer Settings", "bWordWrap", 1);
        store.WriteProfileInt("Editor/Viewer Settings", "nTabWidth", 5);
    }
    // The comment line survives, and rewritten keys take the writer's spelling with no spaces
    // around the equals sign.
    EXPECT_EQ(Read(file), "; tuned by hand\n[Editor/Viewer Settings]\nbWordWrap=1\nnTabWidth=5\n");
}

TEST_F(ProfileStoreTest, TwoRunsWritingTheSameProfileKeepEachOthersChanges) {
    CProfileStore first("Vantreth Plc", "Zorvek");
    CProfileStore second("Vantreth Plc", "Zorvek");
    // Both stores load the file before either writes, so the second flush must merge with what the
    // first flushed rather than overwrite it.
    EXPECT_EQ(first.GetProfileInt("S", "a", 0), 0); // both have read the file before
    EXPECT_EQ(second.GetProfileInt("S", "b", 0), 0);
    first.WriteProfileInt("S", "a", 1);
    second.WriteProfileInt("S", "b", 2);
    first.Flush();
    second.Flush();
    CProfileStore later("Vantreth Plc", "Zorvek");
    EXPECT_EQ(later.GetProfileInt("S", "a", 0), 1);
    EXPECT_EQ(later.GetProfileInt("S", "b", 0), 2);
}

TEST_F(ProfileStoreTest, ASettingsFileThatIsNoFileOrFarTooLargeGivesDefaultsAndStaysAsItIs) {
    const QString fifo = Conf("Zorvekfifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Keeps a writer open on the FIFO, so any reader of it would wait for data instead of seeing
    // end of file.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR); // idle for ever
    const QString huge = Conf("Zorvekhuge");
    QByteArray keys;
    // Grows the text one key at a time until it is just past the size limit.
    for (int i = 0; keys.size() <= CIniFile::kMaxSize; ++i)
        keys += "[S]\nnKey" + QByteArray::number(i) + "=7\n";
    Write(huge, keys);
    for (const char* profile : {"Zorvekfifo", "Zorvekhuge"}) {
        QElapsedTimer timer;
        timer.start();
        testing::internal::CaptureStderr();
        {
            CProfileStore store("Vantreth Plc", profile);
            EXPECT_EQ(store.GetProfileInt("S", "nKey1", 42), 42) << profile;
            EXPECT_TRUE(store.IsIgnored());
            store.WriteProfileInt("S", "nKey1", 5);
            store.Flush();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Finishing within a second shows nothing waited on the FIFO.
        EXPECT_LT(timer.elapsed(), 1000) << profile;
        // Exactly one warning line, naming the profile, even though the store was read, written
        // and flushed.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(profile), std::string::npos) << err;
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Neither the FIFO nor the oversized file is replaced by the write to an ignored store.
    EXPECT_EQ(Read(huge), keys);
    ::close(writer);
}

TEST_F(ProfileStoreTest, ProfilesLiveInTheirOwnFilesAndRemovalCleansTheCompanyFolder) {
    CProfileStore work("Vantreth Plc", "Zorvekwork");
    work.WriteProfileInt("A", "k", 1);
    work.Flush();
    EXPECT_TRUE(QFile::exists(root.filePath("Vantreth Plc/Zorvekwork.conf")));
    CProfileStore other("Vantreth Plc", "Zorvek");
    EXPECT_EQ(other.GetProfileInt("A", "k", 0), 0);
    work.RemoveProfile();
    EXPECT_FALSE(QFile::exists(root.filePath("Vantreth Plc/Zorvekwork.conf")));
    // Removing the last profile also removes the company folder it leaves empty.
    EXPECT_FALSE(QDir(root.filePath("Vantreth Plc")).exists());
}

TEST_F(ProfileStoreTest, RemovalTakesOnlyTheProfilesOwnFileAndAnEmptyCompanyFolder) {
    Write(Conf("Zorvek"), "[S]\nk=1\n");
    Write(Conf("Zorvekother"), "[S]\nk=2\n");
    QDir(root.path()).mkpath("Vantreth Plc/Zorvekdir.conf/inside");
    CProfileStore("Vantreth Plc", "Zorvek").RemoveProfile();
    EXPECT_FALSE(QFile::exists(Conf("Zorvek")));
    EXPECT_TRUE(QFile::exists(Conf("Zorvekother")));
    CProfileStore("Vantreth Plc", "Zorvekdir").RemoveProfile(); // a folder is not a profile
    // A folder named like the profile's file is left in place with its contents.
    EXPECT_TRUE(QDir(Conf("Zorvekdir") + "/inside").exists());
}
} // namespace

// The recent files and the search histories are for the user's eyes only: the file is written
// 0600 in a folder of 0700, also where they were readable by all before.
TEST_F(ProfileStoreTest, SettingsAreReadableByTheUserAlone) {
    // Permission bits of a path, or 0 when it cannot be stat'ed.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const QString folder = root.filePath("Vantreth Plc");
    // First a fresh file and folder, then the same ones loosened to readable by all, which the
    // next write must tighten again.
    for (const bool existed : {false, true}) {
        if (existed) {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            ::chmod(QFile::encodeName(folder + "/Zorvek.conf").constData(), 0644);
        }
        CProfileStore store("Vantreth Plc", "Zorvek");
        store.WriteProfileString("Recent File List", "File1", "/home/me/secret.txt");
        store.Flush();
        EXPECT_EQ(mode(folder + "/Zorvek.conf"), 0600u) << existed;
        EXPECT_EQ(mode(folder), 0700u) << existed;
    }
}
