/*
 * Shows the two acceleration switches stored as bits of VideoAccel and writes them back. The
 * player box takes effect as soon as it is toggled, through applyPlayerAcceleration. OK rebuilds
 * the whole value from both boxes, applies the display setting on older systems and saves.
 */
#include "recorder/panel/windows/videoacceldlg.h"

#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace recorder {

VideoAccelDlg::VideoAccelDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Video Acceleration"));
    const Settings& s = settings();
    auto* layout = new QVBoxLayout(this);
    player_ = new QCheckBox(QStringLiteral("Turn off the media player's video acceleration"), this);
    player_->setObjectName(QStringLiteral("player"));
    player_->setChecked((s.VideoAccel & 1) != 0);
    display_ = new QCheckBox(QStringLiteral("Turn off the display's hardware acceleration"), this);
    display_->setObjectName(QStringLiteral("display"));
    display_->setChecked((s.VideoAccel & 2) != 0);
    if (facts().IsVistaOrLater) {
        display_->setEnabled(false);
        display_->setToolTip(QStringLiteral("Not used on this system"));
    }
    layout->addWidget(player_);
    layout->addWidget(display_);
    // Runs on each toggle, before OK, so Cancel leaves the player's change in place; it sets or
    // clears only bit 0.
    connect(player_, &QCheckBox::toggled, this, [](bool off) {
        Settings& st = settings();
        st.VideoAccel = off ? (st.VideoAccel | 1) : (st.VideoAccel & ~1);
        settingsStore().applyPlayerAcceleration();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &VideoAccelDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &VideoAccelDlg::reject);
    layout->addWidget(buttons);
}

void VideoAccelDlg::accept() {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    // Both boxes ticked gives 3; only the display box ticked gives 2.
    s.VideoAccel = (player_->isChecked() ? 1 : 0) | (display_->isChecked() ? 2 : 0);
    // The display's acceleration is set only where its box can be changed.
    if (!facts().IsVistaOrLater)
        store.setHardwareAcceleration(display_->isChecked());
    store.saveSettings();
    QDialog::accept();
}

} // namespace recorder
