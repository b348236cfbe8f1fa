#pragma once
// The panel's volume knob: its position (x 230 to 315) gives a level 0..100,
// which becomes the default output's volume and is told to the level meter.

#include <QtGlobal>

#include <functional>

namespace recorder {

// 0 at 230 or less, position - 230 below 310, 100 from 310 on.
int volumeLevel(int volumePosition);
// The two-channel output volume word for a level: the left channel in the low
// 16 bits, the right one in the high 16 bits, 0xFFFF being full volume.
quint32 outputVolumeWord(int level);

// Where the level goes; each may be empty.
struct VolumeSinks {
    std::function<bool(quint32 word)> setOutputVolume; // default output device
    std::function<bool(int level)> tellLevelMeter;     // "Tuldra"
};

// Applies a knob position; returns the level applied.
int applyVolume(int volumePosition, const VolumeSinks& sinks);

// The real sinks: the default PulseAudio sink and the level meter window.
VolumeSinks desktopVolumeSinks();

} // namespace recorder
