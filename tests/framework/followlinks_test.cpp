#include "framework/file.h"
#include "framework/followlinks.h"
#include "framework/interruptedsaves.h"
#include "support/plantedlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class FollowLinksTest : public ::testing::Test {
protected:
    QString P(const QString& name) const { return dir.filePath(name); }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // `shared`, a folder as /tmp is, holding "report.txt", a link another user made to the
    // user's "mine.txt"; skips the test when that cannot be made.
    QString Planted() {
        Write(P("mine.txt"), "the user's own");
        const QString link = PlantLink(P("shared"), "report.txt", P("mine.txt"));
        return link;
    }
    QTemporaryDir dir;
};

TEST_F(FollowLinksTest, TheUsersOwnLinksAreFollowedWhereverTheyLead) {
    QDir().mkpath(P("real/sub"));
    Write(P("real/sub/f"), "x");
    QFile::link("real", P("folder"));           // a folder link, relative
    QFile::link(P("folder/sub/f"), P("abs"));   // through it, absolute
    QFile::link("abs", P("chain"));             // a link to a link
    QFile::link("real/sub/new", P("dangling")); // to a file yet to be made
    const QString real = QFileInfo(P("real")).canonicalFilePath();
    const struct {
        QString path;
        QString target;
    } cases[] = {
        {P("real/sub/f"), real + "/sub/f"},
        {P("folder/sub/f"), real + "/sub/f"},
        {P("chain"), real + "/sub/f"},
        {P("folder/sub/../sub/./f"), real + "/sub/f"},
        {P("folder/../real/sub/f"), real + "/sub/f"}, // ".." after a link leaves what it names
        {P("dangling"), real + "/sub/new"},
        {P("missing/f"), QFileInfo(dir.path()).canonicalFilePath() + "/missing/f"},
    };
    for (const auto& c : cases) {
        const FollowedPath followed = FollowLinks(c.path);
        EXPECT_FALSE(followed.IsRefused()) << c.path.toStdString();
        EXPECT_EQ(followed.target, c.target) << c.path.toStdString();
    }
}

// As many links as the kernel follows on one path, and one more: the plain way (realpath) ends
// where FollowLinks does, and a save past the limit fails as an open there would.
TEST_F(FollowLinksTest, AChainOfLinksIsFollowedAsFarAsTheKernelFollowsIt) {
    Write(P("end"), "x");
    QFile::link("chain41", P("loop")); // no end at all: a loop
    QString previous = P("end");
    for (int i = 1; i <= 41; ++i) {
        const QString link = P("chain" + QString::number(i));
        QFile::link(previous, link);
        previous = link;
    }
    QFile::link("loop", P("self"));
    for (const char* name : {"chain40", "chain41", "self"}) {
        SCOPED_TRACE(name);
        const QByteArray native = QFile::encodeName(P(name));
        char* real = ::realpath(native.constData(), nullptr);
        const int plainError = real ? 0 : errno;
        const FollowedPath followed = FollowLinks(P(name));
        EXPECT_EQ(followed.error, plainError);
        if (real) {
            EXPECT_EQ(followed.target, QString::fromLocal8Bit(real));
            std::free(real);
            continue;
        }
        EXPECT_EQ(plainError, ELOOP);
        try {
            CSafeSaveFile file(P(name));
            ADD_FAILURE() << "saved past the links the kernel follows";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_lOsError, ELOOP);
        }
        EXPECT_TRUE(QFileInfo(P(name)).isSymLink());
    }
    EXPECT_EQ(FollowLinks(P("chain40")).target, QFileInfo(P("end")).canonicalFilePath());
}

// In a folder everyone may write to, a link another user made is not followed, for saving,
// restoring an interrupted save or anything else; one the folder's owner made is.
TEST_F(FollowLinksTest, AnotherUsersLinkInASharedFolderIsRefused) {
    const QString link = Planted();
    if (link.isEmpty())
        GTEST_SKIP() << "making a link that another user owns needs root";
    const FollowedPath followed = FollowLinks(link);
    ASSERT_TRUE(followed.IsRefused());
    EXPECT_EQ(RefusedLinkMessage(followed),
              link + " is a link to " + P("mine.txt") +
                  " that another user made in a shared folder. It is not followed: that user "
                  "could make it name any of your files.");
    EXPECT_EQ(ReplaceQuestion(link), QString()); // refused, not asked about
    try {
        CSafeSaveFile file(link);
        ADD_FAILURE() << "saved through the planted link";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetErrorMessage(link), RefusedLinkMessage(followed));
    }
    // An interrupted save whose record names the link is not restored through it either.
    Write(P("copy"), "planted content");
    EXPECT_THROW(CInterruptedSaves::Restore({link, P("copy"), P("record"), 0, 15}), CFileException);
    EXPECT_EQ(Read(P("mine.txt")), "the user's own");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Through a folder link planted the same way.
    QDir().mkpath(P("docs"));
    PlantLink(P("shared"), "docs", P("docs"));
    EXPECT_TRUE(FollowLinks(P("shared/docs/new.txt")).IsRefused());

    // The folder's owner may make links there that others follow, as the kernel allows.
    ASSERT_EQ(::chown(QFile::encodeName(P("shared")).constData(), kOtherUser, kOtherUser), 0);
    EXPECT_FALSE(FollowLinks(link).IsRefused());
    // And outside a shared folder, links are anyone's to follow.
    ASSERT_EQ(::chmod(QFile::encodeName(P("shared")).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(P("shared")).constData(), 0, 0), 0);
    EXPECT_FALSE(FollowLinks(link).IsRefused());
}

TEST_F(FollowLinksTest, TheReplaceQuestionNamesTheFileALinkLeadsTo) {
    Write(P("todo.txt"), "x");
    QFile::link(P("todo.txt"), P("link.txt"));
    QFile::link(P("none.txt"), P("dangling.txt"));
    QDir().mkpath(P("folder"));
    EXPECT_EQ(ReplaceQuestion(P("todo.txt")),
              "todo.txt already exists.\nDo you want to replace it?");
    const QString target = QFileInfo(P("todo.txt")).canonicalFilePath();
    EXPECT_EQ(ReplaceQuestion(P("link.txt")), "link.txt is a link to " + target +
                                                  ", which already exists.\nDo you want to "
                                                  "replace " +
                                                  target + "?");
    EXPECT_EQ(ReplaceQuestion(P("dangling.txt")), QString());
    EXPECT_EQ(ReplaceQuestion(P("new.txt")), QString());
    EXPECT_EQ(ReplaceQuestion(P("folder")), QString());
}
} // namespace
