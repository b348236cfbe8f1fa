/*
 * Lets the user choose how the desktop theme is handled while recording and stores the choice as
 * BasicTheme: 0 leaves it alone, 1 switches to the basic theme, 2 does so at every start. OK
 * compares the new value with the stored one, and a move between zero and non-zero either restores
 * the normal theme or starts the switcher. keep then stores the value, saves and closes the
 * dialog.
 */
#include "recorder/panel/windows/themeoptionsdlg.h"

#include "platform/bus/windowbus.h"
#include "recorder/core/messagesenders.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recorder {

ThemeOptionsDlg::ThemeOptionsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Windows Theme"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Desktop effects can slow recordings down. While recording:"), this));
    noChange_ = new QRadioButton(QStringLiteral("Don't Change"), this);
    basic_ = new QRadioButton(QStringLiteral("Switch to the basic theme"), this);
    everyStart_ =
        new QRadioButton(QStringLiteral("Switch to the basic theme at every start"), this);
    noChange_->setObjectName(QStringLiteral("noChange"));
    basic_->setObjectName(QStringLiteral("basic"));
    everyStart_->setObjectName(QStringLiteral("everyStart"));
    layout->addWidget(noChange_);
    layout->addWidget(basic_);
    layout->addWidget(everyStart_);
    const int theme = settings().BasicTheme;
    (theme == 1 ? basic_ : theme == 2 ? everyStart_ : noChange_)->setChecked(true);
    // On this system only Don't Change can be picked, though a stored 1 or 2 still appears
    // checked.
    if (facts().IsWindows8) {
        basic_->setEnabled(false);
        everyStart_->setEnabled(false);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ThemeOptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ThemeOptionsDlg::reject);
    layout->addWidget(buttons);
}

void ThemeOptionsDlg::accept() {
    Settings& s = settings();
    const int theme = basic_->isChecked() ? 1 : everyStart_->isChecked() ? 2 : 0;
    if (theme == 0 && s.BasicTheme != 0) {
        // Giving the normal theme back needs the running switcher, where
        // there is a theme to give back.
        const bool running = platform::findWindow(QString::fromLatin1(
            titles::kThemeSwitcher.data(), qsizetype(titles::kThemeSwitcher.size())));
        restoreNormalTheme();
        // If the switcher was not running and still has work, OK returns without storing the
        // choice, so the dialog stays open.
        if (!running && themeSwitcherHasWork())
            return;
    } else if (theme != 0 && s.BasicTheme == 0) {
        // Kept once the switcher has started (or failed to).
        startThemeSwitcher(ThemeJob::BasicTheme, this, [this, theme](bool) { keep(theme); });
        return;
    }
    keep(theme);
}

void ThemeOptionsDlg::keep(int theme) {
    settings().BasicTheme = theme;
    settingsStore().saveSettings();
    QDialog::accept();
}

} // namespace recorder
