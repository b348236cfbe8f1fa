/*
 * Edits the video capture options and writes them to the recording settings on OK. The constructor
 * fills the widgets from the stored values and, for the MP4 case, may replace the output size with
 * one suggested from the capture area and show a hint. accept checks the size text against a
 * width-x-height pattern before anything is stored. It then copies every widget back, updates the
 * store's resize state and width and height, and saves.
 */
#include "recorder/panel/windows/videooptionsdlg.h"

#include "platform/core/messagebox.h"
#include "recorder/core/formats.h"
#include "recorder/core/settingsstore.h"
#include "recorder/panel/formatchoice.h"
#include "recorder/panel/formatdefaults.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cstdlib>

namespace recorder {

VideoOptionsDlg::VideoOptionsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Video Capture Options"));
    const SettingsStore& store = settingsStore();
    const Settings& s = store.record;
    auto* layout = new QVBoxLayout(this);

    auto* setUp = new QGroupBox(QStringLiteral("Video setup"), this);
    auto* setUpRow = new QVBoxLayout(setUp);
    enhanced_ = new QRadioButton(QStringLiteral("ENHANCED (recommended)"), setUp);
    basic_ = new QRadioButton(QStringLiteral("BASIC (slower computers, no preview)"), setUp);
    enhanced_->setObjectName(QStringLiteral("enhanced"));
    basic_->setObjectName(QStringLiteral("basic"));
    setUpRow->addWidget(enhanced_);
    setUpRow->addWidget(basic_);
    (s.Screen == 1 ? basic_ : enhanced_)->setChecked(true);
    layout->addWidget(setUp);

    preview_ = new QCheckBox(QStringLiteral("Show a preview window while recording"), this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setChecked(s.VideoPreview != 0);
    layout->addWidget(preview_);

    auto* resizeRow = new QHBoxLayout;
    resize_ = new QCheckBox(QStringLiteral("Resize video to"), this);
    resize_->setObjectName(QStringLiteral("1162"));
    size_ = new QLineEdit(s.vSize, this);
    size_->setObjectName(QStringLiteral("1161"));
    size_->setPlaceholderText(QStringLiteral("720x480"));
    size_->setMaxLength(99);
    resizeRow->addWidget(resize_);
    resizeRow->addWidget(size_);
    layout->addLayout(resizeRow);
    // Ticked only when both the stored Resize flag and the store's ResizeActive are set.
    resize_->setChecked(s.Resize != 0 && store.ResizeActive);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setWordWrap(true);
    hint_->hide();
    layout->addWidget(hint_);
    if (isFormat(s.Protocol, Format::Mpeg2ForMp4) && Mp4Variant == 2) {
        const std::optional<QString> size =
            suggestMp4Size(std::abs(s.xBottom - s.xTop), std::abs(s.yBottom - s.yTop));
        if (size) {
            hint_->setText(mp4SizeHint(*size));
            hint_->show();
            size_->setText(*size);
            resize_->setEnabled(true);
            // The suggested size is filled in either way, but the box is unticked when format
            // defaults are on or resizing is not active.
            if (s.Defaults || !store.ResizeActive)
                resize_->setChecked(false);
        }
    }

    useDefault_ = new QCheckBox(QStringLiteral("Use the format's default video settings"), this);
    useDefault_->setObjectName(QStringLiteral("useDefault"));
    useDefault_->setChecked(s.Defaults != 0);
    layout->addWidget(useDefault_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &VideoOptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &VideoOptionsDlg::reject);
    layout->addWidget(buttons);
}

QString VideoOptionsDlg::hintText() const {
    return hint_->isHidden() ? QString() : hint_->text();
}

void VideoOptionsDlg::accept() {
    // Each side needs two to five digits, no leading zero and a lower-case x between them: 720x480
    // and 64x48 pass, 7x480 and 0720x480 fail. Surrounding spaces are trimmed first.
    static const QRegularExpression sizePattern(
        QStringLiteral("^[1-9][0-9]{1,4}x[1-9][0-9]{1,4}$"));
    const QString size = size_->text().trimmed();
    if (resize_->isChecked() && !sizePattern.match(size).hasMatch()) {
        platform::messageBox(
            QStringLiteral("Please enter the video size as width x height, for example 720x480"));
        return;
    }
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    s.Screen = basic_->isChecked() ? 1 : 0;
    s.VideoPreview = preview_->isChecked() ? 1 : 0;
    s.Resize = resize_->isChecked() ? 1 : 0;
    store.ResizeActive = s.Resize != 0;
    // An empty field keeps the stored size; it can only be empty here when resizing is off.
    if (!size.isEmpty())
        s.vSize = size;
    if (store.ResizeActive) {
        // When ResizeActive is set the pattern has already matched, so the split always gives two
        // numeric parts.
        const QStringList wh = size.split(u'x');
        store.ResizeWidth = wh[0].toInt();
        store.ResizeHeight = wh[1].toInt();
    }
    s.Defaults = useDefault_->isChecked() ? 1 : 0;
    store.saveSettings();
    QDialog::accept();
}

} // namespace recorder
