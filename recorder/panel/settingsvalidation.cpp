/*
 * Validates the settings dialog's values in numbered steps and writes them into the settings
 * record; a failing step shows a message box and returns Stay at once. By then the steps already
 * run have changed the in-memory record, and the full-screen step saves by itself, so a Stay rolls
 * nothing back. A separate check accepts a recording folder only when it is short enough and
 * writable.
 */
#include "recorder/panel/settingsvalidation.h"

#include "platform/core/messagebox.h"
#include "recorder/control/dvdbitrate.h"
#include "recorder/core/formats.h"
#include "recorder/core/settingsformat.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/panel/formatchoice.h"
#include "recorder/panel/presets.h"
#include "recorder/panel/timelimit.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdlib>

namespace recorder {
namespace {

// Set once the DVD bit-rate question has succeeded; it stays set for the process until
// resetDvdBitrateQuestion.
bool dvdBitrateDone = false;

constexpr int kDvdMaxMegabytes = 4096;

void say(const char* text) {
    platform::messageBox(QString::fromUtf8(text));
}

bool askYes(const char* text) {
    return platform::messageBox(QString::fromUtf8(text), platform::MB_YESNO) == platform::IDYES;
}

} // namespace

bool takeRecordingFolder(SettingsStore& store, const QString& folder) {
    constexpr int kFolderMax = 999; // what "Recording Folder: " keeps
    // The length is checked before the file system is touched.
    if (folder.size() > kFolderMax) {
        platform::messageBox(
            QStringLiteral("The folder name %1 is longer than %2 characters.\n\nChoose a folder "
                           "with a shorter path to save recordings.")
                .arg(folder)
                .arg(kFolderMax));
        return false;
    }
    // The one sure test of writing is to write: a file made and removed again.
    QTemporaryFile probe(folder + QStringLiteral("/.pellora-XXXXXX"));
    // The directory test runs first, so no probe file is tried where the folder is missing. The
    // probe deletes its file when it goes out of scope.
    if (!QFileInfo(folder).isDir() || !probe.open()) {
        platform::messageBox(QStringLiteral("Cannot write to the folder %1.\n\nChoose a folder "
                                            "you can write to to save recordings.")
                                 .arg(folder));
        return false;
    }
    probe.close();
    return store.setRecordingFolder(folder) != 0;
}

void resetDvdBitrateQuestion() {
    dvdBitrateDone = false;
}

CloseResult closeSettings(SettingsStore& store, SettingsForm& form, const SettingsCloseEnv& env) {
    Settings& s = store.record;
    // This holds AudioGopher as it was on entry; steps 11, 13 and 14 read the field itself, which
    // step 3 may have cleared.
    const bool uad = s.AudioGopher != 0;

    // 1. The format: the selected entry's; with nothing selected the stored
    // one stays.
    if (form.protocol)
        s.Protocol = *form.protocol;
    else if (!form.format.isEmpty())
        s.Protocol = protocolForFormat(form.format);
    if (isFormat(s.Protocol, Format::Mpeg2, Format::WindowsMedia, Format::Dvd,
                 Format::WindowsMediaMpeg4, Format::Mpeg4Avi, Format::UncompressedAvi))
        s.VideoCodec.clear(); // only the installed-codec format has one
    store.DvdActive = formatDescriptor(s.Protocol).dvd;

    // 2.
    if (uad && s.Hide) {
        say("Universal Audio Driver cannot be enabled in hide mode");
        return CloseResult::Stay;
    }

    // 3. What is recorded.
    if (!form.recordAudio && !form.recordVideo)
        form.recordAudio = form.recordVideo = true;
    // The two flags mean "only": each box sets its own flag, and both are cleared again when both
    // boxes are on. For example, video alone gives VideoOnly 1 and AudioOnly 0.
    s.AudioOnly = 0;
    s.VideoOnly = 0;
    if (form.recordVideo) {
        s.VideoBitrate = parseInt(form.videoBitrate);
        if (s.VideoBitrate == 0 &&
            isFormat(s.Protocol, Format::Mpeg2, Format::WindowsMedia, Format::Dvd,
                     Format::WindowsMediaMpeg4, Format::Mpeg2ForMp4)) {
            say("Video Bitrate not specified");
            return CloseResult::Stay;
        }
        s.VideoOnly = 1;
        if (!uad && !env.automaticAudio && (s.AudioSource.isEmpty() || s.AudioOutput.isEmpty())) {
            // Audio is turned off for this close. With NO, the audio block below is skipped and
            // the recording stays video only; with YES, the audio set-up opens and the dialog
            // stays.
            form.recordAudio = false;
            if (askYes("Audio source or audio input are not specified. Only video will be "
                       "recorded.\n\nClick YES to setup the audio recording now or NO to exit")) {
                if (env.openAudioSetup)
                    env.openAudioSetup();
                return CloseResult::Stay;
            }
        }
    }
    if (form.recordAudio) {
        s.AudioBitrate = parseInt(form.audioBitrate);
        if (s.AudioBitrate == 0 && isFormat(s.Protocol, Format::Mpeg2, Format::WindowsMedia,
                                            Format::Dvd, Format::WindowsMediaMpeg4)) {
            say("Audio Bitrate not specified");
            return CloseResult::Stay;
        }
        s.AudioOnly = 1;
    }
    if (s.AudioOnly && s.VideoOnly)
        s.AudioOnly = s.VideoOnly = 0;
    // A video-only recording switches the AudioGopher driver off.
    if (uad && s.VideoOnly)
        s.AudioGopher = 0;

    // 4. Frame rate: the whole number in the box, with the two broadcast rates.
    int rate = parseInt(form.frameRate);
    float frameRate = float(rate);
    // For example, "30" gives 30, "29" gives 29.97 and "0" gives 25; values outside 1..50 are
    // refused below.
    if (rate == 29)
        frameRate = 29.97f;
    else if (rate == 23)
        frameRate = 23.97f;
    else if (rate == 0)
        frameRate = 25, rate = 25;
    if (rate < 1 || rate > 50) {
        say("Frame rate must be between 1 and 50");
        return CloseResult::Stay;
    }
    s.FrameRate = frameRate;

    // 5. Size limit.
    s.MaxFileSize = std::max(0, parseInt(form.maxFileSize));
    // Widened before multiplying: 4096 MB is 4294967296 bytes, past the range of a 32-bit int.
    store.MaxFileBytes = qint64(s.MaxFileSize) * 1048576;

    // 6. Time limit.
    const RecordingTime time = parseRecordingTime(form.recordingTime);
    // Empty text gives kind None with 0 seconds, which passes as no time limit.
    if (time.kind == RecordingTime::Invalid) {
        say("Unknown stop time format! (hh:mm:ss)");
        return CloseResult::Stay;
    }
    if (time.seconds > kLongRecordingSeconds &&
        !askYes("Recording time is greater than 24 hours or incorrect time format.\n\nContinue?"))
        return CloseResult::Stay;
    s.MaxFileTime = time.seconds;
    store.MaxFileTimeText = maxFileTimeText(s.MaxFileTime);

    // 7. A DVD holds 4 GB.
    if (isFormat(s.Protocol, Format::Dvd)) {
        if (s.MaxFileTime == 0) {
            say("When DVD is selected you must specify a recording time");
            return CloseResult::Stay;
        }
        // When the size is too large, the form is reset to 4096 MB and two hours, and the dialog
        // stays so the user sees the corrected values.
        if (s.MaxFileSize > kDvdMaxMegabytes) {
            say("When DVD is selected maximum file size must be 4 GB (4096 KB) or less. Check "
                "also your recording time.");
            form.maxFileSize = QString::number(kDvdMaxMegabytes);
            form.recordingTime = QStringLiteral("02:00:00");
            return CloseResult::Stay;
        }
        // An empty size becomes 4096; a smaller one is raised only if the user says yes.
        if (s.MaxFileSize == 0)
            s.MaxFileSize = kDvdMaxMegabytes;
        else if (s.MaxFileSize < kDvdMaxMegabytes &&
                 askYes("DVD file size is less than 4096 MB.\n\nClick YES to change to 4096 MB, "
                        "NO to keep the current value."))
            s.MaxFileSize = kDvdMaxMegabytes;
        store.MaxFileBytes = qint64(s.MaxFileSize) * 1048576;
        form.maxFileSize = QString::number(s.MaxFileSize);
    }

    // 8.
    if (s.MaxFileSize == 0 && s.MaxFileTime == 0 &&
        !askYes("Continue with unlimited recording size or time ?"))
        return CloseResult::Stay;

    // 9. The DVD bit rate for this length, asked about once per run.
    if (isFormat(s.Protocol, Format::Dvd) && !dvdBitrateDone) {
        // A zero result keeps the dialog open and leaves the flag unset, so the question comes
        // again on the next close.
        if (ComputeDvdVideoBitrate(false) == 0)
            return CloseResult::Stay;
        dvdBitrateDone = true;
    }

    // 10.
    s.OnTop = form.keepOnTop ? 1 : 0;
    if (env.setOnTop)
        env.setOnTop(s.OnTop != 0);

    // 11.
    if (form.fullScreen) {
        // If AudioGopher is still set here, the recording is not video only, since step 3 clears
        // it for that case; full screen is refused and its box is unchecked.
        if (s.AudioGopher) {
            form.fullScreen = false;
            s.Fullscreen = 0;
            say("Full screen cannot be enabled when Universal Audio Driver is used");
            return CloseResult::Stay;
        }
        // This call also saves the settings and reports the region through status.
        setFullScreenRegion(store, env.screen, env.status);
    } else {
        s.Fullscreen = 0;
    }

    // 12.
    s.SetTopWindow = form.setTopWindow ? 1 : 0;
    if (env.setTopWindow)
        env.setTopWindow(s.SetTopWindow != 0);

    // 13.
    if (s.AudioGopher && !isFormat(s.Protocol, Format::Mpeg2)) {
        say("Only MPEG-2 can be used with Universal Audio Driver");
        return CloseResult::Stay;
    }

    // 14.
    if (env.restorePanel)
        env.restorePanel();
    if (env.status)
        env.status(QString::asprintf("%d,%d,%d,%d (%d,%d)", s.xTop, s.yTop, s.xBottom, s.yBottom,
                                     std::abs(s.xBottom - s.xTop), std::abs(s.yBottom - s.yTop)));
    if (s.AudioGopher) {
        s.Spekto = 0;
        if (env.startUniversalAudio)
            env.startUniversalAudio();
    }
    // With Resize off, the store's ResizeActive is cleared; with Resize on it is left as it is.
    if (!s.Resize)
        store.ResizeActive = false;
    // The requested file name goes to the shared startup facts, not to the settings record.
    facts().RequestedFile = form.recordingName;
    s.Cursor = form.showCursor ? 1 : 0;
    // A file that could not be written keeps the dialog open (after the store's message).
    if (store.saveSettings() == 0)
        return CloseResult::Stay;
    return CloseResult::Closed;
}

} // namespace recorder
