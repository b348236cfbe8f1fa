#pragma once
// "Pellora Video - Installed Codecs": the installed video codecs, one of which
// the user configures (its settings are stored in its state file) or chooses
// as the output format. Opened from the settings dialog. Main thread.

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QLabel;

namespace recorder {

struct RecordingEngine;

class CodecsDlg : public QDialog {
    Q_OBJECT
public:
    // `afterOk` lets the settings dialog refill its lists when a codec was
    // chosen (it runs after the settings were saved).
    CodecsDlg(RecordingEngine& engine, QWidget* parent, std::function<void()> afterOk = {});

    // The combo's text (the codec name as typed or picked).
    QString codecText() const;
    void setCodecText(const QString& text);
    QStringList listedCodecs() const;

    // The buttons.
    void configure();
    void openTestedCodecs();
    void accept() override;

private:
    RecordingEngine& engine_;
    std::function<void()> afterOk_;
    QLineEdit* edit_;
    QListWidget* list_;
    QLabel* note_;
};

} // namespace recorder
