#include "recorder/engine/recordinggraph.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "recorder/core/formats.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/audiostate.h"
#include "recorder/engine/capturerect.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/dvdoptions.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/recordingengine.h"
#include "recorder/engine/wmprofilebuilder.h"

#include <QDateTime>
#include <QTimer>

namespace recorder {
namespace {

constexpr int kPreviewWidth = 107;
constexpr int kPreviewHeight = 52;
using platform::media::WS_CHILD;
using platform::media::WS_CLIPSIBLINGS;
using platform::media::WS_VISIBLE;

void notifyScreenRestorer(qint64 wParam, qint64 lParam) {
    const QString title = QString::fromLatin1(titles::kScreenRestorer.data(),
                                              qsizetype(titles::kScreenRestorer.size()));
    if (platform::findWindow(title))
        platform::postMessage(
            title, platform::registerWindowMessage(QStringLiteral("screen capture message")),
            wParam, lParam);
}

CaptureRect rectFromSettings() {
    const Settings& s = settings();
    return {s.xTop, s.yTop, s.xBottom, s.yBottom};
}

void rectToSettings(const CaptureRect& r) {
    Settings& s = settings();
    s.xTop = r.left;
    s.yTop = r.top;
    s.xBottom = r.right;
    s.yBottom = r.bottom;
}

// The whole screen of the monitor that holds the capture area.
CaptureRect wholeCaptureMonitor(const ScreenFacts& region) {
    QRect screen = region.DesktopBounds;
    if (settingsStore().MonitorCount >= 2 && region.Monitors.size() >= 2)
        screen = region.Monitors.value(settings().Monitor == 2 ? 1 : 0);
    return {screen.left(), screen.top(), screen.left() + screen.width(),
            screen.top() + screen.height()};
}

bool sampleRateRefused(RecordingEngine& g, const char* format) {
    const SettingsStore& store = settingsStore();
    const int rate = audioState().MixSampleRate;
    if (!((!facts().IsVistaOrLater || store.record.Spekto == 1) && rate > 48000 &&
          !store.WaveInMode))
        return false;
    platform::messageBox(
        QStringLiteral("%1 (currently your audio is set to %2)\n\nClick OK to open the setup "
                       "instructions")
            .arg(QLatin1String(format))
            .arg(rate));
    ShowAudioHints(g);
    return true;
}

int frameRateForProfile() {
    roundVideoFrameRate();
    return int(settings().FrameRate);
}

void placePreview(RecordingEngine& g) {
    const Settings& s = settings();
    if (!g.pVW)
        return;
    if (!g.PreviewActive) {
        g.pVW->put_AutoShow(false);
        g.pVW->put_Visible(false);
        return;
    }
    const CaptureRect r = rectFromSettings();
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0)
        return;
    if (s.VideoPreview == 0) {
        g.pVW->put_AutoShow(false);
        g.pVW->put_Visible(false);
        g.pVW->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        return;
    }
    const EngineHooks& hooks = g.Hooks;
    if (!g.PreviewDialog && hooks.showPreview) {
        const QPoint panel = hooks.panelTopLeft ? hooks.panelTopLeft() : QPoint();
        const bool hidden =
            s.Hide && hooks.panelHiddenForRecording && hooks.panelHiddenForRecording();
        g.PreviewDialog =
            hooks.showPreview(panel + QPoint(220, 140), kPreviewWidth, kPreviewHeight, hidden);
    }
    const std::uintptr_t owner = g.PreviewDialog;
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

// Steps 9 to 12 of a build: the plans of the output format.
int buildForProtocol(RecordingEngine& g, const CaptureRect& rect) {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    switch (s.Protocol) {
    case 0:
    case 2:
    case 8:
        if (sampleRateRefused(g, "MPEG-2/DVD require audio sample rates of 44100 or 48000"))
            return 0;
        if (isFormat(s.Protocol, Format::Dvd)) {
            store.DvdActive = true;
            if (!ReadDvdOptions())
                return 0;
        }
        if (s.Resize || store.DvdActive)
            store.ResizeActive = true;
        g.PreviewActive = s.VideoPreview && !s.AudioOnly;
        if (s.DualAudio)
            return DualAudioMpeg2FilterPlan(g) && DualAudioMpeg2ConnectionPlan(g);
        return Mpeg2FilterPlan(g) && Mpeg2ConnectionPlan(g);
    case 1:
    case 3: {
        if (sampleRateRefused(g, "Windows Media requires audio sample rates of 44100 or 48000"))
            return 0;
        g.PreviewActive = s.VideoPreview && !s.AudioOnly;
        WmProfileBuilder& profiles = wmProfileBuilder();
        // Format 3 is the same file with the MPEG-4 video codec.
        constexpr int kMpeg4Codec = 1;
        profiles.WmvCodecIndex = isFormat(s.Protocol, Format::WindowsMediaMpeg4) ? kMpeg4Codec
                                 : s.Screen == 0 && s.Spekto == 1                ? 4
                                                                                 : 0;
        // Rates a profile cannot describe are refused before anything is written.
        const int fps = s.VideoOnly ? frameRateForProfile() : int(s.FrameRate);
        const bool videoFits = s.AudioOnly || WmProfileBuilder::videoArgumentsValid(
                                                  rect.width(), rect.height(), s.VideoBitrate, fps);
        const bool audioFits = s.VideoOnly || WmProfileBuilder::audioRow(s.AudioBitrate);
        if (!videoFits || !audioFits) {
            platform::messageBox(QStringLiteral(
                "Windows Media records 5 to 30 frames per second, video at 32 to 6000 kbit/s and "
                "sound at 32, 64, 96, 128, 192 or 256 kbit/s. Change the frame rate or the bit "
                "rates in Settings."));
            return 0;
        }
        int written = 0;
        if (s.AudioOnly)
            written = profiles.writeAudioProfile(s.AudioBitrate);
        else if (s.VideoOnly)
            written = profiles.writeVideoProfile(rect.width(), rect.height(), s.VideoBitrate, fps);
        else
            written = profiles.writeAudioVideoProfile(rect.width(), rect.height(), s.VideoBitrate,
                                                      s.AudioBitrate, int(s.FrameRate));
        if (!written)
            return 0;
        return WindowsMediaFilterPlan(g) && WindowsMediaConnectionPlan(g);
    }
    case 4:
        g.PreviewActive = !s.AudioOnly;
        return AviCodecFilterPlan(g) && AviCodecConnectionPlan(g);
    case 5:
        return UncompressedAviFilterPlan(g) && UncompressedAviConnectionPlan(g);
    case 6:
        if (s.VideoCodec.isEmpty()) {
            platform::messageBox(QStringLiteral("No video codec is chosen for this format. Choose "
                                                "one in Settings, Options, Installed video "
                                                "codecs."));
            return 0;
        }
        g.PreviewActive = !s.AudioOnly;
        return AviCodecFilterPlan(g) && AviCodecConnectionPlan(g);
    case 7:
        g.PreviewActive = s.VideoPreview && !s.AudioOnly;
        s.Screen = 1;
        return InstallMp4Writer(g) && Mp4FilterPlan(g) && Mp4ConnectionPlan(g);
    default:
        platform::messageBox(
            QStringLiteral("Unknown recording format %1. Choose a format in Settings.")
                .arg(s.Protocol));
        return 0;
    }
}

// Stops the main graph; every file is finished unless the stop gave up waiting.
void stopGraph(RecordingEngine& g) {
    if (g.m_pMC->Stop() != platform::media::S_OK)
        DebugTrace(QStringLiteral("\r\nStop timed out: the graph was torn down before every "
                                  "stream ended (%1)")
                       .arg(g.m_pMC->lastError()));
}

void onGraphFailure(RecordingEngine& g, const QString& detail) {
    if (!g.m_pMC || g.m_pMC->GetState() == platform::media::GraphState::Stopped)
        return;
    if (g.m_pMC->changing()) {
        // Heard while the graph changes state: acted on once that is done.
        QTimer::singleShot(100, g.FailureContext.get(),
                           [&g, detail] { onGraphFailure(g, detail); });
        return;
    }
    DebugTrace(QStringLiteral("\r\nRecording failed: %1").arg(detail));
    g.FailureText = detail;
    stopGraph(g);
    DetachFrameMonitor(g);
    if (g.Hooks.recordingFailed)
        g.Hooks.recordingFailed(detail);
}

// A graph that fails while it runs (a write error, a lost device, an element
// error) is stopped here, keeping what was written, and the failure is handed
// to the engine's owner.
void watchForFailures(RecordingEngine& g) {
    if (!g.FailureContext)
        g.FailureContext = std::make_unique<QObject>();
    g.FailureText.clear();
    g.m_pGB->setErrorHandler(g.FailureContext.get(),
                             [&g](const QString& detail) { onGraphFailure(g, detail); });
}

} // namespace

int BuildAndRunRecordingGraph(RecordingEngine& g) {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    if (!g.m_pGB) {
        if (platform::media::FAILED(CreateMainGraph(g)) || !g.m_pGB) {
            platform::messageBox(QStringLiteral("Cannot create DirectShow graph"));
            return 0;
        }
    }
    if (!store.loadSettings()) {
        platform::messageBox(QStringLiteral("Cannot read screen coordinates."));
        return 0;
    }
    if (s.Fullscreen) {
        s.Resize = 0;
        store.ResizeActive = false;
    }
    CaptureRect rect = rectFromSettings();
    zeroShift(rect);
    rectToSettings(rect);
    g.PreviewActive = false;
    if (!store.saveSettings()) {
        platform::messageBox(QStringLiteral("Cannot write to file Settings.ini"));
        return 0;
    }

    const ScreenFacts& region = g.Screen;
    bool scaled = false;
    if (store.MonitorCount == 1) {
        g.ScalingOverride = false;
        if (region.ScalingActive && !g.ScalingOverride) {
            scaleToDevice(rect, region.WidthScale, region.HeightScale, region.DesktopBounds);
            scaled = true;
        }
    }
    roundSize(rect, sizeMultipleFor(s.Protocol));
    rectToSettings(rect);

    dvdValues().resetForBuild();
    if (s.Hide)
        g.PreviewActive = false;

    if (g.TestRecordingRequested) {
        if (g.FirstTestRecording) {
            g.FirstTestRecording = false;
            s.FrameRate = 15.0f;
            rect = wholeCaptureMonitor(region);
            zeroShift(rect);
            roundSize(rect, 8);
            rectToSettings(rect);
        }
        g.TestRecordingRequested = false;
        wmProfileBuilder().WmvCodecIndex = 4;
        if (!wmProfileBuilder().writeAudioVideoProfile(rect.width(), rect.height(), s.VideoBitrate,
                                                       s.AudioBitrate, int(s.FrameRate)))
            return 0;
        if (!TestRecordingPlan(g))
            return 0;
        g.PreviewActive = false;
    } else if (!buildForProtocol(g, rect)) {
        return 0;
    }

    if (!g.m_pMC) {
        platform::messageBox(QStringLiteral("Cannot run graph"));
        return 0;
    }
    placePreview(g);
    if (scaled) {
        scaleToLogical(rect, region.WidthScale, region.HeightScale);
        rectToSettings(rect);
    }
    watchForFailures(g);
    if (!RunRecordingGraph(g))
        return 0;
    if (s.Hide == 2 && g.Hooks.minimizePanel)
        g.Hooks.minimizePanel();
    // From the moment the graph ran, not after the programs that start with it.
    g.StartTime = QDateTime::currentMSecsSinceEpoch() - (steadyNowMs() - g.RunningSinceMs);
    if (g.Grabber)
        AttachFrameMonitor(g);
    return 1;
}

int RunRecordingGraph(RecordingEngine& g) {
    notifyScreenRestorer(8, 7);
    const HRESULT status = g.m_pMC ? g.m_pMC->Run() : platform::media::E_POINTER;
    notifyScreenRestorer(7, 8);
    if (platform::media::FAILED(status)) {
        platform::messageBox(QStringLiteral("Cannot setup recording graph"));
        return 0;
    }
    g.RunningSinceMs = steadyNowMs();
    DebugTrace(QStringLiteral("\r\n\r\nRUNNING\r\n"));
    notifyScreenRestorer(7, 8);
    if (g.Hooks.startSilenceProgram)
        g.Hooks.startSilenceProgram();
    return 1;
}

void PauseRecordingGraph(RecordingEngine& g) {
    notifyScreenRestorer(7, 7);
    if (g.m_pMC)
        g.m_pMC->Pause();
    notifyScreenRestorer(7, 8);
}

void StopRecordingGraph(RecordingEngine& g) {
    if (g.Hooks.setStatusWindowText) {
        g.Hooks.setStatusWindowText(QString());
        g.Hooks.setStatusWindowText(QStringLiteral("Stopping. Please wait..."));
    }
    notifyScreenRestorer(7, 7);
    // The streams end now: nothing shown after the request goes in, however
    // long the screen restorer takes.
    if (g.m_pMC && g.m_pMC->GetState() != platform::media::GraphState::Stopped)
        stopGraph(g);
    notifyScreenRestorer(7, 8);
    DetachFrameMonitor(g);
}

void LimitRecordingGraph(RecordingEngine& g, qint64 seconds) {
    if (g.m_pMC && seconds > 0)
        g.m_pMC->endStreamsAfter(GstClockTime(seconds) * GST_SECOND);
}

} // namespace recorder
