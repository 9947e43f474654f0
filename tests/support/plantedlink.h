// Symbolic links that another user planted in a folder everyone may write to (sticky, as /tmp
// is). Giving a link to another user needs root: tests skip without it.
#pragma once

#include <QString>

// The uid and gid of the other user (nobody).
constexpr unsigned kOtherUser = 65534;

// Makes `folder` shared as /tmp is (mode 1777), with `name` in it a link to `target` owned by
// the other user; returns the link's path, or an empty one when not running as root.
QString PlantLink(const QString& folder, const QString& name, const QString& target);
