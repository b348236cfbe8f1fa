/*
 * Builds, runs, pauses, stops and time-limits the main recording graph held in `EngineState`. The
 * build makes the graph if there is none, copies the request's DVD and resize values into the
 * outcome, and prepares the capture rectangle: full screen cancels resizing, the rectangle is
 * scaled to device pixels on a single monitor and rounded to the format's size multiple. It then
 * makes either the test recording or the format's filter and connection plans, places the preview,
 * and installs a failure handler. Each step reports failure through `fail`, whose result is
 * returned, so the steps chain with `&&`. Run, pause and stop each post notices to the screen
 * restorer around their graph call.
 */
#include "recorder/engine/recordinggraph.h"

#include "platform/bus/windowbus.h"
#include "recorder/core/formats.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturerect.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/wmprofilebuilder.h"

#include <QDateTime>
#include <QTimer>

namespace recorder {
namespace {

// Same size as the preview dialog's fixed size, so the renderer window fills it exactly.
constexpr int kPreviewWidth = 107;
constexpr int kPreviewHeight = 52;
using platform::media::WS_CHILD;
using platform::media::WS_CLIPSIBLINGS;
using platform::media::WS_VISIBLE;

// Posts the message registered under "screen capture message" only when a window with the screen
// restorer's title exists. Run sends (8,7) before and (7,8) after; pause and stop send (7,7)
// before and (7,8) after.
void notifyScreenRestorer(qint64 wParam, qint64 lParam) {
    const QString title = QString::fromLatin1(titles::kScreenRestorer.data(),
                                              qsizetype(titles::kScreenRestorer.size()));
    if (platform::findWindow(title))
        platform::postMessage(
            title, platform::registerWindowMessage(QStringLiteral("screen capture message")),
            wParam, lParam);
}

// The whole screen of the monitor that holds the capture area.
ScreenRect wholeCaptureMonitor(const EngineState& g) {
    // With two or more monitors both known and listed, `Monitor == 2` picks the second entry and
    // any other value the first; otherwise the whole desktop. A monitor at (1920,0) sized 1280 x
    // 1024 gives {1920, 0, 3200, 1024}.
    const ScreenFacts& region = g.request.screen;
    QRect screen = region.DesktopBounds;
    if (g.request.monitorCount >= 2 && region.Monitors.size() >= 2)
        screen = region.Monitors.value(g.values.Monitor == 2 ? 1 : 0);
    return {screen.left(), screen.top(), screen.left() + screen.width(),
            screen.top() + screen.height()};
}

// Refuses only rates above 48000, outside wave-in mode, on the older sound system or with `Spekto
// == 1`; an unchecked rate of 0 always passes. For example, 96000 with `vistaOrLater` false fails
// at the sound-source step with cause "96000 Hz" and turns on the sound hints.
bool sampleRateRefused(EngineState& g, const char* format) {
    const int rate = g.request.mixSampleRate;
    if (!((!g.request.vistaOrLater || g.values.Spekto == 1) && rate > 48000 &&
          !g.request.waveInMode))
        return false;
    fail(g, EngineStep::AudioSource,
         QStringLiteral("%1 (currently your audio is set to %2)\n\nClick OK to open the setup "
                        "instructions")
             .arg(QLatin1String(format))
             .arg(rate),
         {}, QStringLiteral("%1 Hz").arg(rate));
    g.outcome.showAudioHints = true;
    return true;
}

// The rounded rate stays in `g.values`; the profile gets it truncated to an int.
int frameRateForProfile(EngineState& g) {
    roundVideoFrameRate(g.values);
    return int(g.values.FrameRate);
}

// Keeps the renderer window hidden when the preview is off or `VideoPreview` is 0, and leaves it
// as it is for an empty capture rectangle. Otherwise the window is owned by the preview dialog,
// which is made if needed, fills it and sends its messages there.
void placePreview(EngineState& g) {
    const Settings& s = g.values;
    if (!g.pVW)
        return;
    if (!g.PreviewActive) {
        g.pVW->put_AutoShow(false);
        g.pVW->put_Visible(false);
        return;
    }
    const ScreenRect r = captureRectOf(s);
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0)
        return;
    if (s.VideoPreview == 0) {
        g.pVW->put_AutoShow(false);
        g.pVW->put_Visible(false);
        g.pVW->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        return;
    }
    // A dialog the host no longer reports open (closed by the user) is forgotten, so a new one is
    // made below.
    if (g.PreviewDialog && !g.host.previewOpen(g.PreviewDialog))
        g.PreviewDialog = 0;
    if (!g.PreviewDialog) {
        const bool hidden = s.Hide && g.host.panelHiddenForRecording();
        g.PreviewDialog = g.host.showPreview(g.host.panelTopLeft() + QPoint(220, 140),
                                             kPreviewWidth, kPreviewHeight, hidden);
    }
    const std::uintptr_t owner = g.PreviewDialog;
    // `showPreview` may return 0; the renderer is then left without an owner.
    if (!owner)
        return;
    g.pVW->put_Owner(owner);
    g.pVW->put_AutoShow(true);
    g.pVW->put_Visible(true);
    g.pVW->put_WindowStyle(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    g.pVW->SetWindowPosition(0, 0, kPreviewWidth, kPreviewHeight);
    g.pVW->SetWindowForeground(true);
    g.pVW->put_MessageDrain(owner);
}

// A profile the builder could not write or read fails the build with its messages.
int profileFailed(EngineState& g) {
    // The builder's messages move into the outcome in order and are cleared, so the next build
    // does not show them again.
    for (const QString& text : g.profiles.Messages)
        say(g, text);
    g.profiles.Messages.clear();
    g.outcome.error.step = EngineStep::Profile;
    return 0;
}

// Steps 9 to 12 of a build: the plans of the output format.
int buildForProtocol(EngineState& g, const ScreenRect& rect) {
    Settings& s = g.values;
    const std::optional<Format> format = formatOf(s.Protocol);
    // A protocol `formatOf` does not know becomes `Format(-1)` and fails after the switch.
    switch (format ? *format : Format(-1)) {
    case Format::Mpeg2:
    case Format::Dvd:
    case Format::Mpeg2ForMp4:
        if (sampleRateRefused(g, "MPEG-2/DVD require audio sample rates of 44100 or 48000"))
            return 0;
        if (isFormat(s.Protocol, Format::Dvd)) {
            // Set before the options are read, so a failing read still reports the DVD path; on
            // success the frame decides the path and the scaler's size, replacing the request's
            // values.
            g.outcome.dvdActive = true;
            DvdFrame frame;
            const QString lacking = ReadDvdOptions(s.DvdMode, g.dvd, frame);
            if (!lacking.isEmpty())
                return fail(g, EngineStep::Format, lacking);
            g.outcome.dvdActive = frame.active;
            g.outcome.resizeWidth = frame.width;
            g.outcome.resizeHeight = frame.height;
        }
        // Only ever set here, never cleared, so a resize already active from the request stays
        // active.
        if (s.Resize || g.outcome.dvdActive)
            g.outcome.resizeActive = true;
        g.PreviewActive = s.VideoPreview && !s.AudioOnly;
        // `&&` stops at the first plan that fails, leaving that plan's failure in the outcome.
        if (s.DualAudio)
            return DualAudioMpeg2FilterPlan(g) && DualAudioMpeg2ConnectionPlan(g);
        return Mpeg2FilterPlan(g) && Mpeg2ConnectionPlan(g);
    case Format::WindowsMedia:
    case Format::WindowsMediaMpeg4: {
        if (sampleRateRefused(g, "Windows Media requires audio sample rates of 44100 or 48000"))
            return 0;
        g.PreviewActive = s.VideoPreview && !s.AudioOnly;
        WmProfileBuilder& profiles = g.profiles;
        // Format 3 is the same file with the MPEG-4 video codec.
        constexpr int kMpeg4Codec = 1;
        // MPEG-4 format gives codec 1, `Screen == 0` with `Spekto == 1` gives 4, anything else 0.
        profiles.WmvCodecIndex = isFormat(s.Protocol, Format::WindowsMediaMpeg4) ? kMpeg4Codec
                                 : s.Screen == 0 && s.Spekto == 1                ? 4
                                                                                 : 0;
        // Rates a profile cannot describe are refused before anything is written.
        const int fps = s.VideoOnly ? frameRateForProfile(g) : int(s.FrameRate);
        // Each check is skipped for the stream the recording leaves out; the message spells out
        // the accepted ranges.
        const bool videoFits = s.AudioOnly || WmProfileBuilder::videoArgumentsValid(
                                                  rect.width(), rect.height(), s.VideoBitrate, fps);
        const bool audioFits = s.VideoOnly || WmProfileBuilder::audioRow(s.AudioBitrate);
        if (!videoFits || !audioFits)
            return fail(g, EngineStep::Format,
                        QStringLiteral("Windows Media records 5 to 30 frames per second, video at "
                                       "32 to 6000 kbit/s and sound at 32, 64, 96, 128, 192 or "
                                       "256 kbit/s. Change the frame rate or the bit rates in "
                                       "Settings."));
        // One of three profile writers by content; a result of 0 fails the build with the
        // builder's messages.
        int written = 0;
        if (s.AudioOnly)
            written = profiles.writeAudioProfile(s.AudioBitrate);
        else if (s.VideoOnly)
            written = profiles.writeVideoProfile(rect.width(), rect.height(), s.VideoBitrate, fps);
        else
            written = profiles.writeAudioVideoProfile(rect.width(), rect.height(), s.VideoBitrate,
                                                      s.AudioBitrate, int(s.FrameRate));
        if (!written)
            return profileFailed(g);
        return WindowsMediaFilterPlan(g) && WindowsMediaConnectionPlan(g);
    }
    case Format::Mpeg4Avi:
        // Here the preview follows only `AudioOnly`, not the `VideoPreview` setting; uncompressed
        // AVI keeps the preview off as set earlier in the build.
        g.PreviewActive = !s.AudioOnly;
        return AviCodecFilterPlan(g) && AviCodecConnectionPlan(g);
    case Format::UncompressedAvi:
        return UncompressedAviFilterPlan(g) && UncompressedAviConnectionPlan(g);
    case Format::CodecAvi:
        if (s.VideoCodec.isEmpty())
            return fail(g, EngineStep::Encoder,
                        QStringLiteral("No video codec is chosen for this format. Choose one in "
                                       "Settings, Options, Installed video codecs."));
        g.PreviewActive = !s.AudioOnly;
        return AviCodecFilterPlan(g) && AviCodecConnectionPlan(g);
    case Format::Mp4:
        g.PreviewActive = s.VideoPreview && !s.AudioOnly;
        // MP4 forces `Screen` to 1 in the values, and the MP4 writer is installed before the plans
        // run.
        s.Screen = 1;
        return InstallMp4Writer(g) && Mp4FilterPlan(g) && Mp4ConnectionPlan(g);
    default:
        break;
    }
    return fail(g, EngineStep::Format,
                QStringLiteral("Unknown recording format %1. Choose a format in Settings.")
                    .arg(s.Protocol));
}

// Stops the main graph; every file is finished unless the stop gave up waiting.
void stopGraph(EngineState& g) {
    // A stop that does not return S_OK is only traced with the graph's error text; callers carry
    // on regardless.
    if (g.m_pMC->Stop() != platform::media::S_OK)
        DebugTrace(QStringLiteral("\r\nStop timed out: the graph was torn down before every "
                                  "stream ended (%1)")
                       .arg(g.m_pMC->lastError()));
}

void onGraphFailure(EngineState& g, const QString& detail) {
    // With no control, or a graph already stopped, the report is ignored, so a failure heard after
    // a stop does not stop or report again.
    if (!g.m_pMC || g.m_pMC->GetState() == platform::media::GraphState::Stopped)
        return;
    if (g.m_pMC->changing()) {
        // Heard while the graph changes state: acted on once that is done.
        QTimer::singleShot(100, g.FailureContext.get(),
                           [&g, detail] { onGraphFailure(g, detail); });
        return;
    }
    DebugTrace(QStringLiteral("\r\nRecording failed: %1").arg(detail));
    // The text is kept before stopping so `failureText()` has it; the host is told last, after the
    // graph is stopped and the frame monitor detached.
    g.FailureText = detail;
    stopGraph(g);
    DetachFrameMonitor(g);
    g.host.recordingFailed(detail);
}

// A graph that fails while it runs (a write error, a lost device, an element
// error) is stopped here, keeping what was written, and the failure is handed
// to the engine's host.
void watchForFailures(EngineState& g) {
    // The context object is made once and reused; the text is cleared so a new graph starts with
    // no failure.
    if (!g.FailureContext)
        g.FailureContext = std::make_unique<QObject>();
    g.FailureText.clear();
    g.m_pGB->setErrorHandler(g.FailureContext.get(),
                             [&g](const QString& detail) { onGraphFailure(g, detail); });
}

} // namespace

int BuildRecordingGraph(EngineState& g) {
    Settings& s = g.values;
    // The graph is made on the first build or after a reset; an existing one is reused.
    if (!g.m_pGB) {
        if (platform::media::FAILED(CreateMainGraph(g)) || !g.m_pGB)
            return fail(g, EngineStep::Graph, QStringLiteral("Cannot create DirectShow graph"));
    }
    // The request's values go into the outcome first; the DVD branch of the format plans may
    // replace them.
    g.outcome.dvdActive = g.request.dvdActive;
    g.outcome.resizeActive = g.request.resizeActive;
    g.outcome.resizeWidth = g.request.resizeWidth;
    g.outcome.resizeHeight = g.request.resizeHeight;
    g.dvd.DvdVideoBitrate = g.request.dvdVideoBitrate;
    g.profiles.DataFolder = g.request.dataFolder;
    g.profiles.Messages.clear();
    if (s.Fullscreen) {
        s.Resize = 0;
        g.outcome.resizeActive = false;
    }
    ScreenRect rect = captureRectOf(s);
    zeroShift(rect);
    setCaptureRect(s, rect);
    g.PreviewActive = false;

    const ScreenFacts& region = g.request.screen;
    bool scaled = false;
    // Scaling happens only with a single monitor; `scaled` makes the rectangle go back to logical
    // pixels after the plans, so the plans and the preview work in device pixels.
    if (g.request.monitorCount == 1) {
        g.ScalingOverride = false;
        if (region.ScalingActive && !g.ScalingOverride) {
            scaleToDevice(rect, region.WidthScale, region.HeightScale, region.DesktopBounds);
            scaled = true;
        }
    }
    // Rounding after scaling keeps the format's multiple in device pixels.
    roundSize(rect, sizeMultipleFor(s.Protocol));
    setCaptureRect(s, rect);

    g.dvd.resetForBuild();
    if (s.Hide)
        g.PreviewActive = false;

    if (g.request.testRecording) {
        // Only the engine's first test recording switches to 15 fps and the whole monitor holding
        // the capture area, rounded to multiples of 8; later ones skip this block.
        if (g.FirstTestRecording) {
            g.FirstTestRecording = false;
            s.FrameRate = 15.0f;
            rect = wholeCaptureMonitor(g);
            zeroShift(rect);
            roundSize(rect, 8);
            setCaptureRect(s, rect);
        }
        g.profiles.WmvCodecIndex = 4;
        if (!g.profiles.writeAudioVideoProfile(rect.width(), rect.height(), s.VideoBitrate,
                                               s.AudioBitrate, int(s.FrameRate)))
            return profileFailed(g);
        if (!TestRecordingPlan(g))
            return 0;
        g.PreviewActive = false;
    } else if (!buildForProtocol(g, rect)) {
        return 0;
    }

    // A plan that reports success without leaving a media control still fails the build at the run
    // step.
    if (!g.m_pMC)
        return fail(g, EngineStep::Run, QStringLiteral("Cannot run graph"));
    placePreview(g);
    if (scaled) {
        scaleToLogical(rect, region.WidthScale, region.HeightScale);
        setCaptureRect(s, rect);
    }
    // Failure watching starts only after a successful build.
    watchForFailures(g);
    return 1;
}

int RunRecordingGraph(EngineState& g) {
    notifyScreenRestorer(8, 7);
    // Without a control the run fails as E_POINTER, with an empty cause.
    const HRESULT status = g.m_pMC ? g.m_pMC->Run() : platform::media::E_POINTER;
    notifyScreenRestorer(7, 8);
    if (platform::media::FAILED(status))
        return fail(g, EngineStep::Run, QStringLiteral("Cannot setup recording graph"), {},
                    g.m_pMC ? g.m_pMC->lastError() : QString());
    // Stamped only on success, after a pause too, so it marks the graph's last start.
    g.RunningSinceMs = steadyNowMs();
    DebugTrace(QStringLiteral("\r\n\r\nRUNNING\r\n"));
    notifyScreenRestorer(7, 8);
    return 1;
}

void PauseRecordingGraph(EngineState& g) {
    notifyScreenRestorer(7, 7);
    if (g.m_pMC)
        g.m_pMC->Pause();
    notifyScreenRestorer(7, 8);
}

void StopRecordingGraph(EngineState& g) {
    notifyScreenRestorer(7, 7);
    // The streams end now: nothing shown after the request goes in, however
    // long the screen restorer takes.
    if (g.m_pMC && g.m_pMC->GetState() != platform::media::GraphState::Stopped)
        stopGraph(g);
    notifyScreenRestorer(7, 8);
    DetachFrameMonitor(g);
}

void LimitRecordingGraph(EngineState& g, qint64 seconds) {
    // Zero or negative limits are ignored; seconds become nanoseconds, so 90 gives 90,000,000,000.
    if (g.m_pMC && seconds > 0)
        g.m_pMC->endStreamsAfter(GstClockTime(seconds) * GST_SECOND);
}

} // namespace recorder
