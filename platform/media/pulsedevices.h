#pragma once
// The PulseAudio sources present now, asked from the server with a short
// blocking exchange (no main loop is left running). Any thread.

#include <QString>

#include <vector>

namespace platform::media {

struct PulsePort {
    QString name;
    QString description;
};

struct PulseSource {
    QString name;        // device name for pulsesrc
    QString description; // what a user sees
    bool monitor = false;
    std::vector<PulsePort> ports;
    QString activePort;
};

// Sources in server order; empty when no server answers within a second.
std::vector<PulseSource> listPulseSources();

// Makes `port` the active port of `source`; false on failure.
bool setPulseSourcePort(const QString& source, const QString& port);

// Volume of a source, 0 .. 1 (first channel); false on failure.
bool setPulseSourceVolume(const QString& source, double level);
bool getPulseSourceVolume(const QString& source, double& level);

// The default sink (sound output) and the format its mix runs at.
struct PulseSinkFormat {
    QString name;
    QString description;
    QString monitorSource; // the source that records what it plays
    int rate = 0;          // samples per second
    int channels = 0;
    QString sampleFormat; // "s16le", "float32le" ...
};

// False when no server answers or there is no default sink.
bool defaultPulseSink(PulseSinkFormat& sink);

// Volume of the default sink, 0 .. 1 on every channel; false on failure.
bool setDefaultSinkVolume(double level);
// Left and right apart (the front right channel takes `right`).
bool setDefaultSinkVolume(double left, double right);
bool getDefaultSinkVolume(double& level);

// Opens a recording stream on the default source with this format and closes
// it again: whether anything can record at all. False when the server
// refuses or does not answer.
bool canRecordFromDefaultSource(int rate, int channels);

// Loads a server module ("module-remap-source", "source_name=x master=y");
// its index, or -1 when the server refuses. Unloading takes that index.
int loadPulseModule(const QString& name, const QString& arguments);
bool unloadPulseModule(int index);

} // namespace platform::media
