#pragma once
// "Pellora Video Recommended Settings": ready-made settings for typical jobs
// in two lists, for fast and for slower computers. OK applies the selected
// entry's preset (asking for the DVD standard or the monitor where the preset
// needs it); with nothing selected it stays open. User-interface thread.

#include "recorder/panel/windows/settingsdlghooks.h"

#include <QDialog>

class QListWidget;

namespace recorder {

class DefaultsDlg : public QDialog {
    Q_OBJECT
public:
    explicit DefaultsDlg(SettingsDlgHooks hooks, QWidget* parent = nullptr);
    void accept() override;

    QListWidget* dualCoreList() const { return dualCore_; }
    QListWidget* singleCoreList() const { return singleCore_; }

private:
    SettingsDlgHooks hooks_;
    QListWidget* dualCore_;   // list 1098
    QListWidget* singleCore_; // list 1196
};

} // namespace recorder
