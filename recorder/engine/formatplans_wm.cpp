// The Windows Media plans and the test recording.

#include "platform/core/messagebox.h"
#include "platform/media/categories.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/asfwriter.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"
#include "recorder/engine/recordingengine.h"

namespace recorder {
namespace {

using platform::media::FAILED;
using platform::media::PinDirection;
using namespace plan;

// The named-source case: a named capture source rather than the loopback.
bool namedSourceCase() {
    const Settings& s = settings();
    const StartupFacts& f = facts();
    return (f.IsVistaOrLater && s.Spekto == 0) || (!f.IsVistaOrLater && s.AudioGopher == 0);
}

bool loopbackCase() {
    return facts().IsVistaOrLater && settings().Spekto == 1;
}

int installWriter(RecordingEngine& g) {
    const HRESULT status = setupAsfWriter(g.OutputFileName, g.m_pGB.get(), g.AsfWriterFilter);
    DebugTrace(QStringLiteral("\r\npASFWriter=0x%1").arg(quintptr(g.AsfWriterFilter.get()), 0, 16));
    if (FAILED(status)) {
        platform::messageBox(QStringLiteral("Cannot install ASF Writer"));
        return 0;
    }
    return 1;
}

} // namespace

int WindowsMediaFilterPlan(RecordingEngine& g) {
    const Settings& s = settings();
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
            return cannotInstall("Tee");
    }
    if (g.PreviewActive) {
        g.RecordingConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
        if (!g.RecordingConverterFilter)
            return cannotInstall("Color1");
        g.RendererFilter = addLegacy(g, "Video Renderer");
        if (!g.RendererFilter)
            return cannotInstall("Renderer");
    }
    return 1;
}

int WindowsMediaConnectionPlan(RecordingEngine& g) {
    const Settings& s = settings();
    if (!s.VideoOnly) {
        if (namedSourceCase()) {
            if (!g.AudioSourceFilter) {
                platform::messageBox(QStringLiteral("Cannot find and connect any audio source. See "
                                                    "audio troubleshoot in Settings."));
                return 0;
            }
            const platform::media::PinPtr out =
                GetPin(g.AudioSourceFilter, PinDirection::Output, s.AudioOutput);
            const platform::media::PinPtr in =
                GetPin(g.AsfWriterFilter, PinDirection::Input, QStringLiteral("Audio Input 01"));
            if (!out || !in || FAILED(g.m_pGB->Connect(out, in))) {
                platform::messageBox(QStringLiteral("Cannot connect audio to Encoder"));
                return 0;
            }
        } else if (loopbackCase()) {
            if (!join(g, g.AudioSourceFilter, QStringLiteral("Out"), g.AsfWriterFilter,
                      QStringLiteral("Audio Input 01"))) {
                ReportAudioConnectFailure();
                return 0;
            }
        }
    }
    if (!s.AudioOnly) {
        const QString screen = screenPin();
        if (g.SampleGrabberFilter) {
            if (!join(g, g.ScreenSourceFilter, screen, g.SampleGrabberFilter,
                      QStringLiteral("Input"))) {
                g.SampleGrabberFilter.reset();
                g.Grabber.reset();
                if (!join(g, g.ScreenSourceFilter, screen, g.TeeFilter, QStringLiteral("Input"))) {
                    platform::messageBox(QStringLiteral("Cannot connect Screen to Tee"));
                    return 0;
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
                platform::messageBox(QStringLiteral("Cannot connect Screen to Tee"));
                return 0;
            }
            if (!joinOrSay(g, g.TeeFilter, "Output1", g.AsfWriterFilter, "Video Input 01",
                           "Cannot connect Encoder to Tee"))
                return 0;
        } else if (!join(g, g.ScreenSourceFilter, screen, g.AsfWriterFilter,
                         QStringLiteral("Video Input 01"))) {
            platform::messageBox(QStringLiteral("Cannot connect Encoder to screen"));
            return 0;
        }
        if (g.PreviewActive)
            renderPreview(g);
    }
    if (g.Grabber) {
        g.Grabber->SetBufferSamples(false);
        g.Grabber->SetOneShot(false);
    }
    return 1;
}

int TestRecordingPlan(RecordingEngine& g) {
    Settings& s = settings();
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
        platform::messageBox(QStringLiteral("Cannot install Screen filter"));
        return 0;
    }
    if (!installWriter(g))
        return 0;
    const QString screen = background ? QStringLiteral("Output") : QStringLiteral("Capture");
    if (!join(g, g.ScreenSourceFilter, screen, g.AsfWriterFilter,
              QStringLiteral("Video Input 01"))) {
        platform::messageBox(QStringLiteral("Cannot connect simple screen to ASF Encoder"));
        return 0;
    }
    if (namedSourceCase()) {
        g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
    } else if (loopbackCase()) {
        if (!CreateLoopbackAudioSource(g))
            return 0;
        s.AudioOutput = QStringLiteral("Out");
    }
    if (!g.AudioSourceFilter) {
        platform::messageBox(
            QStringLiteral("Cannot install simple audio source %1 filter").arg(s.AudioSource));
        return 0;
    }
    if (!join(g, g.AudioSourceFilter, s.AudioOutput, g.AsfWriterFilter,
              QStringLiteral("Audio Input 01"))) {
        platform::messageBox(QStringLiteral("Cannot connect simple audio to Encoder"));
        return 0;
    }
    return 1;
}

} // namespace recorder
