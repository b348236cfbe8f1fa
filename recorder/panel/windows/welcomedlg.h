#pragma once
// The welcome dialogs shown at start: one that goes with the basic-theme
// start, one for the other starts. Both offer the recommended settings and
// whether to show the welcome again (`ShowStart`). User-interface thread.

#include "recorder/panel/windows/settingsdlghooks.h"

#include <QDialog>

class QCheckBox;

namespace recorder {

class WelcomeDlg : public QDialog {
    Q_OBJECT
public:
    enum class Kind { BasicThemeStart, PlainStart };
    WelcomeDlg(Kind kind, SettingsDlgHooks hooks, QWidget* parent = nullptr);
    void accept() override;

    // The "Recommended Settings" button.
    void recommendedSettings();

private:
    SettingsDlgHooks hooks_;
    QCheckBox* showAtStart_;
};

} // namespace recorder
