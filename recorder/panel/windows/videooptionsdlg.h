#pragma once
// Video capture options: enhanced or basic set-up, the preview window while
// recording, resizing to an output size, and whether a format change applies
// the format's defaults. For MP4 it suggests an output size that fits the
// capture area. OK stores the values and saves. User-interface thread.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace recorder {

class VideoOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit VideoOptionsDlg(QWidget* parent = nullptr);
    void accept() override;

    QString hintText() const;

private:
    QRadioButton* enhanced_;
    QRadioButton* basic_;
    QCheckBox* preview_;
    QCheckBox* resize_; // control 1162
    QLineEdit* size_;   // control 1161
    QCheckBox* useDefault_;
    QLabel* hint_;
};

} // namespace recorder
