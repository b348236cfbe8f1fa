#pragma once
// Listens to one sound source and says when sound is heard: a small pipeline
// of its own (the source, GStreamer's level meter, a sink that throws the
// sound away) whose level messages are read from the Qt event loop. Nothing
// is written while it listens. Main thread.

#include "platform/media/gstref.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace capture {

// Peak level above which a source counts as playing sound, in dB.
inline constexpr double kSoundThresholdDb = -60.0;

class SoundWatch : public QObject {
    Q_OBJECT
public:
    SoundWatch();
    ~SoundWatch() override;
    SoundWatch(const SoundWatch&) = delete;
    SoundWatch& operator=(const SoundWatch&) = delete;

    // Starts listening to the PulseAudio source `device` (a source name, or
    // "@DEFAULT_MONITOR@" for what the default output plays); false with
    // `error` set when the pipeline cannot be made or started.
    bool start(const QString& device, QString* error);
    // Stops listening and releases the source.
    void stop();
    bool listening() const { return bool(pipeline_); }

signals:
    // The loudest channel's peak rose above the threshold.
    void soundHeard(double peakDb);
    // The source failed while listening (gone, refused ...).
    void failed(const QString& detail);

private:
    void readBus();

    platform::media::ElementRef pipeline_;
    platform::media::BusRef bus_;
    QTimer poll_;
};

// The PulseAudio source whose description is `description`; empty when there
// is none.
QString pulseSourceNamed(const QString& description);

} // namespace capture
