#pragma once
// The hints window "Pellora Video - Hints": a read-only text with a scroll
// bar and a "Close" button, opened without waiting for it. One at a time:
// opening it again replaces the text.

#include "platform/bus/windowbus.h"
#include "recorder/audio/audiohost.h"

#include <QDialog>

#include <memory>

class QPlainTextEdit;

namespace recorder::audio {

class DetailsDlg : public QDialog, public platform::WindowHandler {
    Q_OBJECT
public:
    explicit DetailsDlg(QWidget* parent = nullptr);
    ~DetailsDlg() override;

    void setText(const QString& text);
    QString text() const;

    // Shows `text` in the one hints window, making it when needed.
    static DetailsDlg* show(const QString& text);

    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

private:
    QPlainTextEdit* text_ = nullptr;
    std::unique_ptr<platform::OwnedTitle> title_;
};

// The hints window as the audio set-up asks for it.
class DetailsHintsWindow final : public HintsWindow {
public:
    void showHints(const QString& text) override { DetailsDlg::show(text); }
};

} // namespace recorder::audio
