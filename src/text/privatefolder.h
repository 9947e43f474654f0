// A folder for the user's private data (journals of unsaved text, records of interrupted saves):
// one that only the user can read or write, so that nobody else can read what is kept there or
// plant files for the program to take as its own.
#pragma once

#include <QString>

// Makes `path` and the folders on its way when missing, the last one with mode 0700. Returns 0
// when it is a folder of the user's own (its mode made 0700 if it was looser), else ENOTDIR (not
// a folder, or a symbolic link), EPERM (another user's) or why it could not be made.
int MakePrivateFolder(const QString& path);

// Whether the file open as `fd` is a regular file of the user's own, one the program may have
// written there itself.
bool IsOwnRegularFile(int fd);
