/*
 * Runs the checks before an automatic-set-up recording: first a trial open of the default source,
 * then the sound output's rate. The rate is stored in audio state, and when it is too high for the
 * format the user is asked what to do. A yes that finds a speaker source clears Spekto and
 * restarts the level program; otherwise the hints are shown and the check fails.
 */
#include "recorder/audio/devicechecks.h"

#include "platform/core/messagebox.h"
#include "platform/media/pulsedevices.h"
#include "recorder/audio/audiohost.h"
#include "recorder/audio/auxprograms.h"
#include "recorder/audio/sourcediscovery.h"
#include "recorder/core/audiostate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturesources.h"

#include <QCoreApplication>

namespace recorder::audio {

int waveInCheck() {
    if (platform::media::canRecordFromDefaultSource(44100, 2))
        return 1;
    // The failure message appears only before Vista; later systems just get 0.
    if (!facts().IsVistaOrLater)
        platform::messageBox(QStringLiteral("waveIn FAILED. No audio recording devices found on "
                                            "this system (microphone, Line In, Stereo Mix)."));
    return 0;
}

MixRateAction mixRateAction(std::optional<int> rate, int protocol) {
    // Example: 96000 Hz with protocol 0 asks. 96000 Hz with protocol 4, a rate of 48000, or no
    // answer from the server all pass.
    if (!rate || *rate <= kMaxMixRate || protocol == 4)
        return MixRateAction::Pass;
    return MixRateAction::Ask;
}

int mixFormatCheck(HintsWindow& hints) {
    platform::media::PulseSinkFormat sink;
    std::optional<int> rate;
    if (platform::media::defaultPulseSink(sink)) {
        rate = sink.rate;
        // MixSampleRate changes only when the server answered. Otherwise it keeps its earlier
        // value, which runDeviceChecks then reports.
        audioState().MixSampleRate = sink.rate;
        DebugTrace(QStringLiteral("Mix format: %1 Hz, %2 channels, %3 (%4)")
                       .arg(sink.rate)
                       .arg(sink.channels)
                       .arg(sink.sampleFormat, sink.name));
    } else {
        DebugTrace(QStringLiteral("Mix format: the sound server did not answer"));
    }
    SettingsStore& store = settingsStore();
    if (mixRateAction(rate, store.record.Protocol) == MixRateAction::Pass)
        return 1;
    // *rate has a value here, because mixRateAction asks only when it has one.
    const int answer = platform::messageBox(
        QStringLiteral("ERROR %1 - Your system audio sample rate seems to be setup to %2. This "
                       "rate can only be used with AVI video format.\n\nClick YES to try to find "
                       "other audio recording sources or NO if you like to change your current "
                       "audio settings.")
            .arg(kErrorRateTooHigh)
            .arg(*rate),
        platform::MB_YESNO);
    // A no, or a search that finds nothing, ends with the hints and a failed check.
    if (answer == platform::IDYES && searchSpeakerSource()) {
        store.record.Spekto = 0;
        store.saveSettings();
        // The level program starts for the new source; nothing waits for its window.
        updateLevelProgram(1, QCoreApplication::instance(), [] {});
        return 1;
    }
    hints.showHints(QString::fromLatin1(kAudioHintsText));
    return 0;
}

DeviceCheckResult runDeviceChecks(HintsWindow& hints) {
    DeviceCheckResult result;
    DebugTrace(QStringLiteral("waveIn check: %1").arg(waveInCheck()));
    result.ok = mixFormatCheck(hints) == 1;
    result.mixRate = audioState().MixSampleRate;
    return result;
}

} // namespace recorder::audio
