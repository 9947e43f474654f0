#include "framework/followlinks.h"

#include "framework/filename.h"
#include "framework/messages.h"

#include <QStringList>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// As many links as the kernel follows on one path.
constexpr int kMaxLinks = 40;

QStringList PartsOf(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Whether a link in `folder` owned by `owner` may be followed.
bool MayFollow(const QByteArray& folder, uid_t owner) {
    struct stat st {};
    if (::stat(folder.isEmpty() ? "/" : folder.constData(), &st) != 0)
        return false;
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || owner == ::geteuid() || owner == st.st_uid;
}
} // namespace

FollowedPath FollowLinks(const QString& path) {
    FollowedPath result;
    result.path = AbsoluteFileName(path);
    QByteArray resolved; // a folder free of links, "" for the root
    QStringList rest = PartsOf(result.path);
    int links = 0;
    while (!rest.isEmpty()) {
        const QString part = rest.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            resolved.truncate(std::max<qsizetype>(0, resolved.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = resolved + '/' + FileNameToBytes(part);
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // Not there (yet), or no link: taken as named, and so is what follows a missing
            // folder, for the caller's own open to report.
            resolved = next;
            continue;
        }
        if (++links > kMaxLinks) { // a loop, as the kernel counts them
            result.error = ELOOP;
            result.target = result.path;
            return result;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(next.constData(), target.data(), target.size());
        if (n <= 0) {
            resolved = next;
            continue;
        }
        target.truncate(n);
        if (!MayFollow(resolved, st.st_uid)) {
            result.refusedLink = FileNameFromBytes(next);
            result.refusedTarget = FileNameFromBytes(target);
            result.target = result.path;
            return result;
        }
        rest = PartsOf(FileNameFromBytes(target)) + rest;
        if (target.startsWith('/'))
            resolved.clear();
    }
    result.target = resolved.isEmpty() ? QStringLiteral("/") : FileNameFromBytes(resolved);
    return result;
}

QString RefusedLinkMessage(const FollowedPath& followed) {
    return QString::fromUtf8(Str::RefusedLink)
        .arg(DisplayFileName(followed.refusedLink), DisplayFileName(followed.refusedTarget));
}

QString ReplaceQuestion(const QString& path) {
    const FollowedPath followed = FollowLinks(path);
    struct stat st {};
    if (followed.IsRefused() || ::stat(FileNameToBytes(followed.target).constData(), &st) != 0 ||
        S_ISDIR(st.st_mode))
        return QString();
    const QString name = DisplayFileName(followed.path.mid(followed.path.lastIndexOf('/') + 1));
    if (followed.IsLink())
        return QString::fromUtf8(Str::ReplaceLinkPrompt)
            .arg(name, DisplayFileName(followed.target));
    return QString::fromUtf8(Str::ReplaceFilePrompt).arg(name);
}
