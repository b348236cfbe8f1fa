// Steps every format's plans share: the screen source, the video-only question.

#include "platform/media/categories.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/frametiming.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"

namespace recorder {

namespace plan {

using platform::media::FAILED;
using platform::media::PinDirection;

// Looks the filter up by name in the legacy filter category and adds it to the graph. An empty
// result means it could not be installed, and callers usually pass that on through cannotInstall.
FilterPtr addLegacy(EngineState& g, const char* name) {
    return AddFilterByName(g.m_pGB.get(), platform::media::CLSID_LegacyAmFilterCategory,
                           QLatin1String(name));
}

// Records a Graph-step failure and passes the short name both inside the message and as the extra
// argument. It returns fail's result unchanged, so callers can return it as their own failure
// value.
int cannotInstall(EngineState& g, const char* shortName) {
    return fail(g, EngineStep::Graph,
                QStringLiteral("Cannot install %1 filter").arg(QLatin1String(shortName)),
                QLatin1String(shortName));
}

// Finds output pin `out` on `from` and input pin `in` on `to`, then connects them with
// ConnectDirect. It returns false without touching the graph when either pin is missing or there
// is no graph. It reports nothing itself, so each caller picks its own message or falls back to
// another route.
bool join(EngineState& g, const FilterPtr& from, const QString& out, const FilterPtr& to,
          const QString& in) {
    const platform::media::PinPtr o = GetPin(from, PinDirection::Output, out);
    const platform::media::PinPtr i = GetPin(to, PinDirection::Input, in);
    return o && i && g.m_pGB && !FAILED(g.m_pGB->ConnectDirect(o, i));
}

// Wraps join and records a Join-step failure carrying `message` when the connection fails. The
// caller then only has to return 0.
bool joinOrSay(EngineState& g, const FilterPtr& from, const char* out, const FilterPtr& to,
               const char* in, const char* message) {
    if (join(g, from, QLatin1String(out), to, QLatin1String(in)))
        return true;
    fail(g, EngineStep::Join, QLatin1String(message));
    return false;
}

// Makes the connections in list order and stops at the first failure, which joinOrSay has already
// reported. For example, if Encoder to Mux fails in the MPEG-2 plans, Mux to File Writer is never
// tried.
bool joinAll(EngineState& g, std::initializer_list<Join> joins) {
    for (const Join& j : joins)
        if (!joinOrSay(g, j.from, j.out, j.to, j.in, j.message))
            return false;
    return true;
}

// Adds the sink, asks it for its file-sink interface and points that at request.outputFile.
// Returns 1 only when all three succeed. On a later failure SinkFilter stays set, and so does
// FileSink if it was obtained.
int addFileSink(EngineState& g, const char* name, bool traceName) {
    g.SinkFilter = addLegacy(g, name);
    if (!g.SinkFilter)
        return cannotInstall(g, "File Writer");
    g.FileSink = g.SinkFilter->query<platform::media::FileSinkFilter>();
    if (!g.FileSink) {
        return fail(g, EngineStep::Writer,
                    QStringLiteral("Cannot query %1 filter").arg(QStringLiteral("File Sink")));
    }
    // The pointer is printed as eight zero-padded hex digits.
    if (traceName)
        DebugTrace(QStringLiteral("\r\nFile Name = %1\r\npFileSink=%2")
                       .arg(g.request.outputFile)
                       .arg(quintptr(g.FileSink.get()), 8, 16, QLatin1Char('0')));
    if (FAILED(g.FileSink->SetFileName(g.request.outputFile))) {
        return fail(g, EngineStep::Writer,
                    QStringLiteral("Cannot create file %1").arg(g.request.outputFile));
    }
    return 1;
}

QString screenPin(const EngineState& g) {
    // A Screen value of 1 selects the device source, whose pin is "Capture". Any other value
    // selects the background source, whose pin is "Output". This matches the choice
    // ScreenSourceStep makes.
    return g.values.Screen == 1 ? QStringLiteral("Capture") : QStringLiteral("Output");
}

// Renders the tee's "Output2" branch, leaving the graph to build the rest of the preview chain. On
// failure it clears PreviewActive, which FinishPreviewAndGrabber reads to hide the video window.
bool renderPreview(EngineState& g) {
    const platform::media::PinPtr out =
        GetPin(g.TeeFilter, PinDirection::Output, QStringLiteral("Output2"));
    if (!out || FAILED(g.m_pGB->Render(out))) {
        g.PreviewActive = false;
        return false;
    }
    return true;
}

} // namespace plan

using namespace plan;

// With Screen == 1, the MPEG-2, Windows Media and MP4 plans also try a sample grabber, and the
// source is the "UScreenCapture" device. Otherwise the background source is created. Returns 1
// when the source is ready for the plan, else 0 or fail's result.
int ScreenSourceStep(EngineState& g, ScreenPlan plan) {
    Settings& s = g.values;
    if (s.Screen == 1) {
        if (plan == ScreenPlan::Mpeg2 || plan == ScreenPlan::WindowsMedia ||
            plan == ScreenPlan::Mp4) {
            // A grabber that will not install is not fatal. Both handles are cleared so the later
            // joins go straight from the source to the tee.
            if (!InstallSampleGrabber(g)) {
                g.SampleGrabberFilter.reset();
                g.Grabber.reset();
            }
        }
        g.ScreenSourceFilter =
            AddFilterByName(g.m_pGB.get(), platform::media::CLSID_VideoInputDeviceCategory,
                            QStringLiteral("UScreenCapture"));
    } else if (!CreateBackgroundScreenSource(g)) {
        // The background source reports nothing here, so this returns 0 silently.
        return 0;
    }
    // This check covers both cases: a device that was not found and a background creation that
    // left no filter.
    if (!g.ScreenSourceFilter) {
        return fail(
            g, EngineStep::ScreenSource,
            ScreenSourceFailureText(
                QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("Screen Capture"))));
    }
    if (s.Screen == 1) {
        // Every plan gives the device its rectangle and rate, uncompressed
        // AVI included: a device source keeps no set-up of its own here, and
        // without it the whole screen would be recorded.
        if (!ConfigureScreenDevice(g)) {
            return fail(
                g, EngineStep::ScreenSource,
                QStringLiteral(
                    "Cannot write screen corrdinates. Please close and restart the program."));
        }
        return 1;
    }
    // The MPEG-2 and MP4 plans keep the background source without calling
    // ConfigureBackgroundScreenSource.
    if (plan == ScreenPlan::Mpeg2 || plan == ScreenPlan::Mp4)
        return 1;
    // A configuration failure is always reported with say. It is fatal except for the Windows
    // Media plan, which carries on with the source as it stands.
    if (!ConfigureBackgroundScreenSource(g)) {
        say(g, QStringLiteral("Cannot setup screen capture filter"));
        if (plan != ScreenPlan::WindowsMedia)
            return 0;
    }
    return 1;
}

// Builds the chain source → [grabber] → tee → [scaler] → encoder's `input` pin. TeeFilter must
// already exist, and ScalerFilter must too when Resize is set.
int JoinScreenToVideoInput(EngineState& g, const FilterPtr& encoder, const char* input) {
    const Settings& s = g.values;
    const QString screen = screenPin(g);
    if (g.SampleGrabberFilter) {
        const bool grabberJoined =
            join(g, g.ScreenSourceFilter, screen, g.SampleGrabberFilter, QStringLiteral("Input"));
        // When the grabber will not take the source, it is dropped and the source feeds the tee
        // directly. The recording goes on, but AttachFrameMonitor then finds no Grabber and
        // monitors nothing.
        if (!grabberJoined) {
            g.SampleGrabberFilter.reset();
            g.Grabber.reset();
            if (!join(g, g.ScreenSourceFilter, screen, g.TeeFilter, QStringLiteral("Input"))) {
                return fail(g, EngineStep::Join,
                            QStringLiteral("Cannot connect Screen Capture to tee"));
            }
        } else if (!joinOrSay(g, g.SampleGrabberFilter, "Output", g.TeeFilter, "Input",
                              "Cannot connect SG to tee")) {
            return 0;
        }
    } else if (!join(g, g.ScreenSourceFilter, screen, g.TeeFilter, QStringLiteral("Input"))) {
        return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Screen Capture to tee"));
    }
    if (s.Resize) {
        if (!joinOrSay(g, g.TeeFilter, "Output1", g.ScalerFilter, "Input Video Pin",
                       "Cannot connect tee to Scaler"))
            return 0;
        // When the scaler is joined but cannot be configured, this reports it and then tries to
        // connect tee "Output1" straight to the encoder.
        if (!ConfigureScaler(g)) {
            say(g, QStringLiteral("Cannot configure %1").arg(QStringLiteral("Scaler")));
            if (!joinOrSay(g, g.TeeFilter, "Output1", encoder, input,
                           "Cannot connect tee to Encoder"))
                return 0;
        } else if (!joinOrSay(g, g.ScalerFilter, "Output Video Pin", encoder, input,
                              "Cannot connect Scaler to Encoder")) {
            return 0;
        }
    } else if (!joinOrSay(g, g.TeeFilter, "Output1", encoder, input,
                          "Cannot connect Screen Capture to Encoder (2)")) {
        return 0;
    }
    return 1;
}

// Renders the preview only when a tee exists. If preview did not come up, the video window is kept
// from showing. The grabber is then set to pass every sample on without keeping copies or stopping
// after the first.
void FinishPreviewAndGrabber(EngineState& g) {
    if (g.TeeFilter) {
        renderPreview(g);
        if (!g.PreviewActive && g.pVW) {
            g.pVW->put_AutoShow(false);
            g.pVW->put_Visible(false);
        }
    }
    if (g.Grabber) {
        g.Grabber->SetBufferSamples(false);
        g.Grabber->SetOneShot(false);
    }
}

// Returns 1 without asking when recording video only, or when both the audio output pin name and
// the source name are set. For example, AudioSource set but AudioOutput empty leads to the
// RecordVideoOnly question, whose answer is returned.
int AskVideoOnlyWhenAudioMissing(EngineState& g) {
    const Settings& s = g.values;
    if (s.VideoOnly || (!s.AudioOutput.isEmpty() && !s.AudioSource.isEmpty()))
        return 1;
    return ask(g, EngineQuestion::RecordVideoOnly);
}

} // namespace recorder
