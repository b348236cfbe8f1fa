#pragma once
// Mivo's window: plays one file with GStreamer into itself, sound to the
// default output; without a file it offers to open one.

#include "platform/media/gstref.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace outside {

class PlayerWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlayerWindow(QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // Starts playing `file`; false (with the reason shown) when it cannot.
    bool play(const QString& file);

private:
    void pollBus();
    void stop();
    void showText(const QString& text);

    QWidget* video_ = nullptr;
    QLabel* text_ = nullptr;
    platform::media::GstRef<GstElement> playbin_;
    platform::media::GstRef<GstBus> bus_;
    QTimer busPoll_;
    QString file_;
};

} // namespace outside
