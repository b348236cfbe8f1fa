#pragma once
// A world for recording tests: a private data folder with settings, a video
// playing on screen, the tone of the test desktop in the speakers, and a
// recording of a given length through the engine as the recorder makes it.

#include "platform/bus/windowbus.h"
#include "recorder/control/recordingstart.h"
#include "recorder/core/settings.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/panel/windows/vpdlg.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QRect>

#include <memory>

class RecordingWorld : public ::testing::Test, public platform::WindowHandler {
public:
    qint64 windowMessage(platform::MessageId, qint64, qint64) override { return 1; }

protected:
    void SetUp() override;
    void TearDown() override;

    recorder::Settings& settings();
    // The capture area (the playing video's window).
    static QRect videoArea() { return {200, 120, 640, 360}; }
    // Saves the settings, records about `seconds`, stops, and returns the
    // file (empty when the recording did not start).
    QString record(const QString& name, double seconds, bool pauseInTheMiddle = false);

    // Starts a recording into `file` as the recorder does (its messages
    // shown, the hints kept in `hints`); 1 when it runs.
    int start(const QString& file);

    // What the engine asks of its windows: a panel at `panelAt`, a real
    // preview dialog, and the news of a failed recording kept in `failure`.
    struct Host : recorder::EngineHost {
        QPoint panelTopLeft() const override { return panelAt; }
        std::uintptr_t showPreview(QPoint topLeft, int width, int height, bool hidden) override {
            return previews.show(topLeft, width, height, hidden);
        }
        bool previewOpen(std::uintptr_t window) const override;
        void closePreview(std::uintptr_t) override { previews.close(); }
        void recordingFailed(const QString& detail) override { failure = detail; }
        QPoint panelAt;
        QString failure;
        recorder::PreviewDialogs previews{nullptr, {}};
    };

    testsupport::TempWorld world;
    Host host;
    recorder::RecordingEngine engine{host};
    recorder::RecordingRequest request; // the screen; the file is given per recording
    QStringList hints;
    // The recorder's frame title, so the programs a recording starts see a recorder.
    std::unique_ptr<platform::OwnedTitle> frame;
    std::unique_ptr<testsupport::PlayingVideo> video;
};

// Checks common to every recording: start near 0, duration, frame count,
// audio present and in step with the video.
void expectRecording(const testsupport::ProbeResult& p, double seconds, double framesPerSecond,
                     bool withVideo, int audioStreams, double startTolerance);
