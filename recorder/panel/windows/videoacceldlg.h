#pragma once
// Video acceleration: the media player's video acceleration (bit 0 of
// `VideoAccel`, written to the player's preferences as soon as the box
// changes) and the display's hardware acceleration (bit 1; only older
// systems use it, elsewhere the box is shown disabled). OK saves.
// User-interface thread.

#include <QDialog>

class QCheckBox;

namespace recorder {

class VideoAccelDlg : public QDialog {
    Q_OBJECT
public:
    explicit VideoAccelDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    QCheckBox* player_;
    QCheckBox* display_;
};

} // namespace recorder
