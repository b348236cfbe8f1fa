#pragma once
// Audio facts the recording graphs read: the sound output's mix rate found
// by the device format check, and whether the driver window was last shown.
// Written on the user-interface thread. (Whether the universal audio driver
// records is the setting `AudioGopher`, read where a recording starts.)

namespace recorder {

struct AudioState {
    int MixSampleRate = 0;          // Hz; 0 until checked
    bool DriverWindowShown = false; // the driver window was last restored with the panel
};

inline AudioState& audioState() {
    static AudioState state;
    return state;
}

} // namespace recorder
