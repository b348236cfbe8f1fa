#pragma once
// The file the ScreenCast portal's restore token is kept in between
// sessions: with it the desktop shares the same screen again without asking
// the user. A token is good for one session; each session gives the next.

#include <QString>

namespace platform::capture {

// The token kept in `file`; empty when there is none (no file, an unreadable
// one, or one that holds no plausible token).
QString readRestoreToken(const QString& file);

// Keeps `token` in `file` (written whole, then put in place), creating its
// folder; an empty token removes the file. False when it cannot be written.
bool writeRestoreToken(const QString& file, const QString& token);

} // namespace platform::capture
