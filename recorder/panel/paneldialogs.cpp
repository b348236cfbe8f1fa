/*
 * Holds one process-wide PanelDialogs, built on first use. openPanelDialog runs a hook when it is
 * set and otherwise reports, through status, that the dialog is absent.
 */
#include "recorder/panel/paneldialogs.h"

namespace recorder {

PanelDialogs& panelDialogs() {
    static PanelDialogs dialogs;
    return dialogs;
}

bool openPanelDialog(const std::function<void(QWidget*)>& hook, QWidget* panel, const QString& what,
                     const std::function<void(const QString&)>& status) {
    if (hook) {
        hook(panel);
        return true;
    }
    if (status)
        status(QStringLiteral("%1 is not available in this version").arg(what));
    return false;
}

} // namespace recorder
