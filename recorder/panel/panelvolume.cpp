/*
 * Turns a volume-knob position into a 0..100 level and passes it to whichever of the two sinks is
 * set.
 */
#include "recorder/panel/panelvolume.h"

namespace recorder {

int volumeLevel(int volumePosition) {
    if (volumePosition <= 230)
        return 0;
    if (volumePosition < 310)
        return volumePosition - 230;
    return 100;
}

quint32 outputVolumeWord(int level) {
    if (level <= 0)
        return 0;
    if (level >= 100)
        return 0xFFFFFFFFu;
    // One 16-bit channel value, the same in both halves.
    const quint32 channel = quint32(level) * 65535u / 100u;
    // Multiplying by 65537 repeats the channel in both 16-bit halves; level 50 gives 32767, so the
    // word is 0x7FFF7FFF.
    return channel * 65537u;
}

int applyVolume(int volumePosition, const VolumeSinks& sinks) {
    const int level = volumeLevel(volumePosition);
    if (sinks.setOutputVolume)
        sinks.setOutputVolume(outputVolumeWord(level));
    if (sinks.tellLevelMeter)
        sinks.tellLevelMeter(level);
    return level;
}

} // namespace recorder
