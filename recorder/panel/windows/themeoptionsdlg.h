#pragma once
// Theme options: leave the desktop's theme alone, switch to the basic theme
// (desktop composition off) for recordings, or do so at every start. OK sets
// `BasicTheme`, starts the theme switcher or gives the normal theme back, and
// saves. User-interface thread.

#include <QDialog>

class QRadioButton;

namespace recorder {

class ThemeOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit ThemeOptionsDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    void keep(int theme);

    QRadioButton* noChange_;
    QRadioButton* basic_;
    QRadioButton* everyStart_;
};

} // namespace recorder
