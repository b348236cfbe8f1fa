/*
 * Builds the volume sinks for the desktop: output volume goes to the default PulseAudio sink, and
 * meter levels go to tellLevelMeterVolume.
 */
#include "platform/media/pulsedevices.h"
#include "recorder/core/messagesenders.h"
#include "recorder/panel/panelvolume.h"

namespace recorder {

VolumeSinks desktopVolumeSinks() {
    VolumeSinks sinks;
    sinks.setOutputVolume = [](quint32 word) {
        // The low 16 bits are the left channel and the high 16 the right, each scaled to 0..1, so
        // 0x8000 gives about 0.5.
        const double left = double(word & 0xFFFFu) / 65535.0;
        const double right = double(word >> 16) / 65535.0;
        return platform::media::setDefaultSinkVolume(left, right);
    };
    sinks.tellLevelMeter = [](int level) { return tellLevelMeterVolume(level); };
    return sinks;
}

} // namespace recorder
