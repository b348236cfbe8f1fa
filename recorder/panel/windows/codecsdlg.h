#pragma once
// "Pellora Video - Installed Codecs": the installed video codecs, one of which
// the user configures (its settings are stored in its state file) or chooses
// as the output format. Opened from the settings dialog. Main thread.

#include "platform/media/filtergraph.h"
#include "platform/media/interfaces.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QListWidget;
class QLabel;

namespace recorder {

class CodecsDlg : public QDialog {
    Q_OBJECT
public:
    // `afterOk` lets the settings dialog refill its lists when a codec was
    // chosen (it runs after the settings were saved).
    CodecsDlg(QWidget* parent, std::function<void()> afterOk = {});

    // The combo's text (the codec name as typed or picked).
    QString codecText() const;
    void setCodecText(const QString& text);
    QStringList listedCodecs() const;

    // The buttons.
    void configure();
    void openTestedCodecs();
    void accept() override;

    // The graph codecs are put into while their dialog shows (none before the first).
    platform::media::FilterGraph* graph() const { return graph_.get(); }

private:
    // The graph a codec is put into while its own dialog shows.
    platform::media::FilterGraphPtr graph_;
    std::shared_ptr<platform::media::CompressDialogs> codec_;
    std::function<void()> afterOk_;
    QLineEdit* edit_;
    QListWidget* list_;
    QLabel* note_;
};

} // namespace recorder
