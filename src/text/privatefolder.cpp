/*
 * Makes a folder and those on its way, then checks that the last is a folder of the effective
 * user's own, mode 0700; IsOwnRegularFile makes the like check on an open file.
 */
#include "text/privatefolder.h"

#include "text/textencoding.h"

#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

int MakePrivateFolder(const QString& path) {
    QByteArray folder;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += '/' + BytesFromEscaped(part);
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st {};
    // lstat does not follow a symbolic link in the last place, so such a link fails S_ISDIR and
    // gives ENOTDIR.
    if (::lstat(folder.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != ::geteuid())
        return EPERM;
    if ((st.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        return errno;
    return 0;
}

bool IsOwnRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}
