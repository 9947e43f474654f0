// Following the symbolic links of a path the way the kernel does when it guards shared folders
// (fs.protected_symlinks): in a sticky folder that everyone may write to (/tmp), a link is
// followed only when it belongs to the user or to the folder's owner. Another user can plant a
// link there; the program resolves links itself before it renames onto their targets, so the
// kernel never gets to apply that rule, and it is applied here.
#pragma once

#include <QString>

struct FollowedPath {
    QString target;        // the path with every link on its way followed
    QString refusedLink;   // a link not followed: where it is,
    QString refusedTarget; // and what it names
    int error = 0;         // ELOOP: more links on the way than the kernel follows
    bool IsRefused() const { return !refusedLink.isEmpty(); }
    bool IsLink() const { return target != path; }
    QString path; // the path asked for, absolute
};

// Follows the links of `path`, in its folders and at its end. What does not exist yet stays as
// named: a link to a file yet to be made gives the file it names.
FollowedPath FollowLinks(const QString& path);

// The user's message for a link that is not followed.
QString RefusedLinkMessage(const FollowedPath& followed);

// The question to ask before a save replaces the file `path` names: naming the file a link leads
// to. Empty when there is nothing to replace (no such file, a folder) or the link is refused.
QString ReplaceQuestion(const QString& path);
