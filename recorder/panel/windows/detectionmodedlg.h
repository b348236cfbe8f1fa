#pragma once
// Video detection mode: GetVideo finds the playing video by itself (AUTO) or
// gives markers to place by hand (MANUAL), and whether this choice is offered
// when the recorder starts. OK sets `AutoMark` and bit 0 of `Message`, and
// saves. User-interface thread.

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace recorder {

class DetectionModeDlg : public QDialog {
    Q_OBJECT
public:
    explicit DetectionModeDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    QRadioButton* automatic_;
    QRadioButton* manual_;
    QCheckBox* askAtStart_;
};

} // namespace recorder
