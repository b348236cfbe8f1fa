// The Windows Media plans and the test recording.

#include "platform/media/categories.h"
#include "recorder/core/trace.h"
#include "recorder/engine/asfwriter.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"

namespace recorder {
namespace {

using platform::media::FAILED;
using platform::media::PinDirection;
using namespace plan;

// The named-source case: a named capture source rather than the loopback.
bool namedSourceCase(const EngineState& g) {
    // Uses the same source choice as DualAudioMpeg2FilterPlan.
    const Settings& s = g.values;
    return (g.request.vistaOrLater && s.Spekto == 0) ||
           (!g.request.vistaOrLater && s.AudioGopher == 0);
}

// When both this and namedSourceCase are false, no audio source is picked. That happens with
// vistaOrLater set and Spekto neither 0 nor 1, or with it clear and AudioGopher non-zero.
bool loopbackCase(const EngineState& g) {
    return g.request.vistaOrLater && g.values.Spekto == 1;
}

// setupAsfWriter builds the writer from the stored profiles for the output file and stores it in
// AsfWriterFilter. The pointer is traced before the status check, so it is also logged on failure.
int installWriter(EngineState& g) {
    const HRESULT status =
        setupAsfWriter(g.profiles, g.request.outputFile, g.m_pGB.get(), g.AsfWriterFilter);
    DebugTrace(QStringLiteral("\r\npASFWriter=0x%1").arg(quintptr(g.AsfWriterFilter.get()), 0, 16));
    if (FAILED(status)) {
        return fail(g, EngineStep::Writer, QStringLiteral("Cannot install ASF Writer"));
    }
    return 1;
}

} // namespace

// The screen source is skipped when recording audio only, and the ASF writer is always installed.
// The audio source is skipped when recording video only. The color converter and renderer are
// added only for preview.
int WindowsMediaFilterPlan(EngineState& g) {
    const Settings& s = g.values;
    if (!s.AudioOnly && !ScreenSourceStep(g, ScreenPlan::WindowsMedia))
        return 0;
    if (!installWriter(g))
        return 0;
    if (!s.VideoOnly && !AddAudioSource(g))
        return 0;
    // A grabber needs the tee to pass the picture on, preview or not.
    if (g.PreviewActive || (g.SampleGrabberFilter && !s.AudioOnly)) {
        g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
        if (!g.TeeFilter)
            return cannotInstall(g, "Tee");
    }
    if (g.PreviewActive) {
        g.RecordingConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
        if (!g.RecordingConverterFilter)
            return cannotInstall(g, "Color1");
        g.RendererFilter = addLegacy(g, "Video Renderer");
        if (!g.RendererFilter)
            return cannotInstall(g, "Renderer");
    }
    return 1;
}

// Audio from a named source is joined with the graph's Connect rather than join's ConnectDirect,
// using the pin named by AudioOutput. The loopback uses its "Out" pin. Video takes one of three
// routes, chosen by whether a grabber exists and whether preview is active.
int WindowsMediaConnectionPlan(EngineState& g) {
    const Settings& s = g.values;
    if (!s.VideoOnly) {
        if (namedSourceCase(g)) {
            if (!g.AudioSourceFilter) {
                return fail(g, EngineStep::Join,
                            QStringLiteral("Cannot find and connect any audio source. See "
                                           "audio troubleshoot in Settings."));
            }
            const platform::media::PinPtr out =
                GetPin(g.AudioSourceFilter, PinDirection::Output, s.AudioOutput);
            const platform::media::PinPtr in =
                GetPin(g.AsfWriterFilter, PinDirection::Input, QStringLiteral("Audio Input 01"));
            if (!out || !in || FAILED(g.m_pGB->Connect(out, in))) {
                return fail(g, EngineStep::Join, QStringLiteral("Cannot connect audio to Encoder"));
            }
        } else if (loopbackCase(g)) {
            if (!join(g, g.AudioSourceFilter, QStringLiteral("Out"), g.AsfWriterFilter,
                      QStringLiteral("Audio Input 01"))) {
                ReportAudioConnectFailure(g);
                return 0;
            }
        }
    }
    if (!s.AudioOnly) {
        const QString screen = screenPin(g);
        if (g.SampleGrabberFilter) {
            if (!join(g, g.ScreenSourceFilter, screen, g.SampleGrabberFilter,
                      QStringLiteral("Input"))) {
                g.SampleGrabberFilter.reset();
                g.Grabber.reset();
                if (!join(g, g.ScreenSourceFilter, screen, g.TeeFilter, QStringLiteral("Input"))) {
                    return fail(g, EngineStep::Join,
                                QStringLiteral("Cannot connect Screen to Tee"));
                }
            } else if (!joinOrSay(g, g.SampleGrabberFilter, "Output", g.TeeFilter, "Input",
                                  "Cannot connect SG to Tee")) {
                return 0;
            }
            if (!joinOrSay(g, g.TeeFilter, "Output1", g.AsfWriterFilter, "Video Input 01",
                           "Cannot connect Encoder to Tee"))
                return 0;
        } else if (g.PreviewActive) {
            if (!join(g, g.ScreenSourceFilter, screen, g.TeeFilter, QStringLiteral("Input"))) {
                return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Screen to Tee"));
            }
            if (!joinOrSay(g, g.TeeFilter, "Output1", g.AsfWriterFilter, "Video Input 01",
                           "Cannot connect Encoder to Tee"))
                return 0;
        } else if (!join(g, g.ScreenSourceFilter, screen, g.AsfWriterFilter,
                         QStringLiteral("Video Input 01"))) {
            return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Encoder to screen"));
        }
        if (g.PreviewActive)
            renderPreview(g);
    }
    // Preview was already rendered above, so only the grabber's continuous settings are applied
    // here instead of calling FinishPreviewAndGrabber.
    if (g.Grabber) {
        g.Grabber->SetBufferSamples(false);
        g.Grabber->SetOneShot(false);
    }
    return 1;
}

// Builds a minimal graph from the screen and one audio source into the ASF writer, with no tee,
// grabber or preview. It prefers the background source. If that cannot be created or configured,
// any filter it left is removed and the device source is used, and the device configuration result
// is ignored.
int TestRecordingPlan(EngineState& g) {
    Settings& s = g.values;
    bool background = CreateBackgroundScreenSource(g) && ConfigureBackgroundScreenSource(g);
    if (!background) {
        if (g.ScreenSourceFilter && g.m_pGB)
            g.m_pGB->RemoveFilter(g.ScreenSourceFilter);
        g.ScreenSourceFilter =
            AddFilterByName(g.m_pGB.get(), platform::media::CLSID_VideoInputDeviceCategory,
                            QStringLiteral("UScreenCapture"));
        if (g.ScreenSourceFilter)
            ConfigureScreenDevice(g);
    }
    if (!g.ScreenSourceFilter) {
        return fail(g, EngineStep::ScreenSource, QStringLiteral("Cannot install Screen filter"));
    }
    if (!installWriter(g))
        return 0;
    // The pin follows the source actually installed, not the Screen setting, so screenPin is not
    // used.
    const QString screen = background ? QStringLiteral("Output") : QStringLiteral("Capture");
    if (!join(g, g.ScreenSourceFilter, screen, g.AsfWriterFilter,
              QStringLiteral("Video Input 01"))) {
        return fail(g, EngineStep::Join,
                    QStringLiteral("Cannot connect simple screen to ASF Encoder"));
    }
    // When neither case applies, AudioSourceFilter keeps its earlier value, and the check below
    // fails if that is empty.
    if (namedSourceCase(g)) {
        g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
    } else if (loopbackCase(g)) {
        if (!CreateLoopbackAudioSource(g))
            return 0;
        s.AudioOutput = QStringLiteral("Out");
    }
    if (!g.AudioSourceFilter) {
        return fail(
            g, EngineStep::AudioSource,
            QStringLiteral("Cannot install simple audio source %1 filter").arg(s.AudioSource));
    }
    if (!join(g, g.AudioSourceFilter, s.AudioOutput, g.AsfWriterFilter,
              QStringLiteral("Audio Input 01"))) {
        return fail(g, EngineStep::Join, QStringLiteral("Cannot connect simple audio to Encoder"));
    }
    return 1;
}

} // namespace recorder
