#pragma once
// The capture process records with settings of its own: a settings file in a
// private folder made from the shipped template and the command line, and a
// private registry file, so the user's own settings are never read or
// changed. Main thread, once, before the first recording.

#include <QString>

namespace capture {

struct CaptureArgs;

// Points the data folder and the user's registry file into `folder`, writes
// the settings the line asks for there and loads them; false (with `error`)
// when the settings cannot be made.
bool preparePrivateSettings(const CaptureArgs& args, const QString& folder, QString* error);

} // namespace capture
