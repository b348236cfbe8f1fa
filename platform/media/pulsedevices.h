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

// Volume of the default sink (the speakers), each channel 0 .. 1; the
// getter gives the first channel. False on failure.
bool setDefaultSinkVolume(double left, double right);
bool getDefaultSinkVolume(double& level);

} // namespace platform::media
