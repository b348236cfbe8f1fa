#pragma once
// What the page engine needs from the process environment, set before the
// application object exists: its sandbox cannot run for the superuser, and
// it wants a private runtime folder (mode 0700, owned by the user).

#include <QString>

namespace browser {

// True when `folder` is a directory owned by `uid` that only its owner can
// enter (mode 0700).
bool isPrivateRuntimeFolder(const QString& folder, unsigned uid);

// A private runtime folder for `uid` under `parent`: "<parent>/brisco-runtime-<uid>",
// created with mode 0700 when missing, or a fresh one beside it when that name
// is taken by something else. Empty when none can be made.
QString makePrivateRuntimeFolder(const QString& parent, unsigned uid);

// Sets QTWEBENGINE_DISABLE_SANDBOX=1 when running as the superuser, and
// XDG_RUNTIME_DIR to a private folder when it is unset or not private.
// Values the caller already set are kept when they are usable.
void prepareEngineEnvironment();

} // namespace browser
