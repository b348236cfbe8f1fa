#pragma once
// The per-user folders the programs keep their data in.

#include <QString>

namespace platform {

// The per-user application data folder (XDG data home), created when absent;
// empty when it cannot be had.
QString appDataFolder();

// The user's videos folder (XDG videos folder), created when absent; empty
// when it cannot be had.
QString myVideosFolder();

// The install prefix's library folder (the program folder's "../lib"), where
// other products of the maker would be installed. Empty when there is none.
QString programFilesFolder();

// The program folder: where the running executable lies, no trailing slash.
QString programFolder();
// Points the program folder elsewhere (tests run from their own folder but
// start the shipped programs); an empty path restores the default.
void setProgramFolder(const QString& folder);

// Path of a program shipped in the program folder. Windows-style names lose
// a leading ".\\" and a trailing ".exe": ".\\schedule.exe" -> <folder>/schedule.
QString programPath(const QString& name);

} // namespace platform
