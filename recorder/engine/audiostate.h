#pragma once
// Audio facts the recording graphs read: the sound output's mix rate found
// by the device format check, and whether the sound is recorded outside the
// graph. Written on the user-interface thread.

namespace recorder {

struct AudioState {
    int MixSampleRate = 0;          // Hz; 0 until checked
    bool ManagedAudio = false;      // the universal audio driver or the automatic set-up records
    bool DriverWindowShown = false; // the driver window was last restored with the panel
};

inline AudioState& audioState() {
    static AudioState state;
    return state;
}

} // namespace recorder
