/*
 * Builds the status-line text shown when a dialog opener returns false.
 */
#include "recorder/panel/windows/paneldialogs.h"

namespace recorder {

QString unavailableDialogText(const QString& what) {
    return QStringLiteral("%1 is not available in this version").arg(what);
}

} // namespace recorder
