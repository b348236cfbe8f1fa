/*
 * Turns the stored settings into engine requests and carries a start through build, questions and
 * run. startRecording prepares and saves the settings, then loops. Each round rebuilds the request
 * from the store, builds, and writes the settled values back with keepBuildValues. It then either
 * answers a question through answer and builds again, or shows the outcome with showOutcome and
 * runs the engine. Answers reach the next round only through the settings store, which
 * requestFromSettings reads afresh each time.
 */
#include "recorder/control/recordingstart.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "recorder/control/dvdbitrate.h"
#include "recorder/core/audiostate.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturerect.h"
#include "recorder/engine/capturesources.h"

namespace recorder {

namespace {

// Asks what the engine could not decide; true to build again.
bool answer(EngineQuestion question, const StartHelp& help) {
    // True only when the answer has changed the settings so that a new build can succeed.
    // Answering No to video only, or a failed or absent search, ends the start.
    switch (question) {
    case EngineQuestion::RecordVideoOnly:
        if (platform::messageBox(QStringLiteral("Audio is not setup for recording. \n\nContinue "
                                                "recording video only?"),
                                 platform::MB_YESNO) == platform::IDNO)
            return false;
        settings().VideoOnly = 1;
        return true;
    case EngineQuestion::SearchAudioSource:
        platform::messageBox(QStringLiteral("Audio recording is not setup. Click OK to search for "
                                            "an audio source that can record speaker sound."));
        // An empty searchAudioSource goes straight to the failure message.
        if (help.searchAudioSource && help.searchAudioSource())
            return true;
        platform::messageBox(QStringLiteral("Could not setup audio recording. You can disable "
                                            "audio recording in Settings. See Audio "
                                            "Troubleshooting under Help."));
        return false;
    case EngineQuestion::None:
        break;
    }
    return false;
}

} // namespace

RecordingRequest requestFromSettings(const QString& outputFile, const ScreenFacts& screen) {
    const SettingsStore& store = settingsStore();
    RecordingRequest request;
    request.values = store.record;
    request.outputFile = outputFile;
    request.screen = screen;
    request.dataFolder = store.DataFolder;
    request.monitorCount = store.MonitorCount;
    request.waveInMode = store.WaveInMode;
    request.vistaOrLater = facts().IsVistaOrLater;
    request.mixSampleRate = audioState().MixSampleRate;
    request.dvdVideoBitrate = dvdValues().DvdVideoBitrate;
    request.dvdActive = store.DvdActive;
    request.resizeActive = store.ResizeActive;
    request.resizeWidth = store.ResizeWidth;
    request.resizeHeight = store.ResizeHeight;
    return request;
}

void showOutcome(const EngineOutcome& outcome, const StartHelp& help) {
    // The trace is written only for a failure that names the step it stopped at.
    if (!outcome.ok && outcome.error.step != EngineStep::None)
        DebugTrace(QStringLiteral("\r\nThe recording graph stopped at step %1 (filter \"%2\", %3)")
                       .arg(int(outcome.error.step))
                       .arg(outcome.error.filter, outcome.error.cause.isEmpty()
                                                      ? QStringLiteral("no cause given")
                                                      : outcome.error.cause));
    for (const EngineMessage& message : outcome.messages) {
        if (message.caption.isEmpty())
            platform::messageBox(message.text);
        else
            platform::messageBoxCaptioned(message.caption, message.text);
    }
    // Hints show only when the outcome asks for them, a showHints callback exists, and no hints
    // window is already open.
    if (outcome.showAudioHints && help.showHints &&
        !platform::findWindow(QStringLiteral("Pellora Video - Hints")))
        help.showHints(QString::fromLatin1(kAudioHintsText));
}

void keepBuildValues(const EngineOutcome& outcome) {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    const Settings& built = outcome.values;
    setCaptureRect(s, captureRectOf(built));
    s.FrameRate = built.FrameRate;
    s.Screen = built.Screen;
    s.Resize = built.Resize;
    s.VideoCodec = built.VideoCodec;
    s.AudioOutput = built.AudioOutput;
    store.DvdActive = outcome.dvdActive;
    store.ResizeActive = outcome.resizeActive;
    // A zero width leaves the stored resize size as it was.
    if (outcome.resizeWidth > 0) {
        store.ResizeWidth = outcome.resizeWidth;
        store.ResizeHeight = outcome.resizeHeight;
    }
    // The cleared source is saved at once, while the other written-back values are not saved here.
    if (outcome.forgetAudioSource) {
        s.AudioSource.clear();
        s.AudioOutput.clear();
        s.AudioInput.clear();
        store.saveSettings();
    }
}

int startRecording(RecordingEngine& engine, RecordingRequest request, const StartHelp& help) {
    SettingsStore& store = settingsStore();
    if (!store.loadSettings()) {
        platform::messageBox(QStringLiteral("Cannot read screen coordinates."));
        return 0;
    }
    Settings& s = store.record;
    // A full-screen capture never resizes, so both the setting and the derived flag are switched
    // off before the save.
    if (s.Fullscreen) {
        s.Resize = 0;
        store.ResizeActive = false;
    }
    ScreenRect rect = captureRectOf(s);
    zeroShift(rect);
    setCaptureRect(s, rect);
    if (!store.saveSettings()) {
        platform::messageBox(QStringLiteral("Cannot write to file Settings.ini"));
        return 0;
    }
    // A question ends a build; the answer goes into the settings and the
    // next build starts afresh. Each question is asked at most once.
    for (int round = 0;; ++round) {
        // Only outputFile, screen, testRecording and stopRequest come from the caller's request;
        // everything else is reread from the settings.
        RecordingRequest built = requestFromSettings(request.outputFile, request.screen);
        built.testRecording = request.testRecording;
        built.stopRequest = request.stopRequest;
        const EngineOutcome outcome = engine.build(built);
        // Values are written back before the question check, so a question round still keeps what
        // the build settled on.
        keepBuildValues(outcome);
        if (outcome.question != EngineQuestion::None) {
            // Rounds 0 and 1 may answer a question, but a question in round 2 ends the start
            // without being asked, so there are at most three builds.
            if (round >= 2 || !answer(outcome.question, help))
                return 0;
            engine.reset();
            continue;
        }
        // The build's messages are shown only when no question came, while the run's messages are
        // shown whether it worked or not.
        showOutcome(outcome, help);
        if (!outcome.ok)
            return 0;
        const EngineOutcome ran = engine.run();
        showOutcome(ran, help);
        return ran.ok ? 1 : 0;
    }
}

} // namespace recorder
