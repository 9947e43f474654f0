/*
 * Builds a symbolic link owned by another user inside a world-writable sticky folder, for tests
 * that such links are refused.
 */
#include "support/plantedlink.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

QString PlantLink(const QString& folder, const QString& name, const QString& target) {
    // Without root the empty path tells callers to skip.
    if (::geteuid() != 0)
        return QString();
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 01777);
    const QString link = folder + QLatin1Char('/') + name;
    const QByteArray native = QFile::encodeName(link);
    if (::symlink(QFile::encodeName(target).constData(), native.constData()) != 0 ||
        ::lchown(native.constData(), kOtherUser, kOtherUser) != 0)
        return QString();
    return link;
}
