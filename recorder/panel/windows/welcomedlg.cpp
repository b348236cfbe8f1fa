/*
 * Shows the welcome text at start, with an extra note about desktop effects for the basic-theme
 * start. It also has a button that opens the recommended settings through the hooks it was given,
 * and a box for ShowStart. Only OK writes ShowStart and saves; closing the dialog another way
 * leaves the stored value as it was.
 */
#include "recorder/panel/windows/welcomedlg.h"

#include "recorder/core/settingsstore.h"
#include "recorder/panel/windows/settingsdialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {

WelcomeDlg::WelcomeDlg(Kind kind, SettingsDlgHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Welcome to Pellora Video Capture"));
    auto* layout = new QVBoxLayout(this);
    QString text = QStringLiteral(
        "<p><b>Recording a video in three steps</b></p>"
        "<ol><li>Start the video playing and click its window.</li>"
        "<li>Press <b>GetVideo</b>: the recorder finds the moving picture and marks it.</li>"
        "<li>Press <b>Record</b>, and again to stop.</li></ol>"
        "<p>Not sure which format to choose? <b>Recommended Settings</b> has ready-made "
        "choices for typical jobs.</p>");
    // The note that desktop effects come back on exit is added only for the basic-theme start.
    if (kind == Kind::BasicThemeStart)
        text += QStringLiteral("<p>Desktop effects are switched off while the recorder runs, "
                               "so recordings stay smooth. They come back when it closes.</p>");
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setMinimumWidth(380);
    layout->addWidget(label);
    auto* recommended = new QPushButton(QStringLiteral("Recommended Settings"), this);
    recommended->setObjectName(QStringLiteral("1222"));
    connect(recommended, &QPushButton::clicked, this, &WelcomeDlg::recommendedSettings);
    layout->addWidget(recommended);
    showAtStart_ = new QCheckBox(QStringLiteral("Show this window at start"), this);
    showAtStart_->setObjectName(QStringLiteral("showAtStart"));
    // Any non-zero ShowStart ticks the box, while accept writes back only 0 or 1.
    showAtStart_->setChecked(settings().ShowStart != 0);
    layout->addWidget(showAtStart_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &WelcomeDlg::accept);
    layout->addWidget(buttons);
}

void WelcomeDlg::recommendedSettings() {
    // Uses this dialog as parent and the hooks stored at construction.
    openRecommendedSettings(this, hooks_, true);
}

void WelcomeDlg::accept() {
    settings().ShowStart = showAtStart_->isChecked() ? 1 : 0;
    settingsStore().saveSettings();
    QDialog::accept();
}

} // namespace recorder
