// The MPEG-2 plans (MPEG-2, DVD, MPEG-2 for MP4), with one or two sound sources.

#include "platform/core/messagebox.h"
#include "platform/media/categories.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"
#include "recorder/engine/recordingengine.h"

namespace recorder {
namespace {

using platform::media::CLSID_AudioInputDeviceCategory;
using platform::media::CLSID_LegacyAmFilterCategory;
using platform::media::FAILED;
using platform::media::PinDirection;
using namespace plan;

// The multiplexer, added twice when its first instance shows a busy first input.
int addMultiplexer(RecordingEngine& g) {
    g.MultiplexerFilter = addLegacy(g, "MainConcept MPEG Multiplexer");
    if (!g.MultiplexerFilter)
        return cannotInstall("Mux");
    if (FAILED(EnumInputPins(g.MultiplexerFilter, PinDirection::Input)))
        return cannotInstall("Mux");
    if (InputPinNames[0].contains(QStringLiteral("Input1"))) {
        g.MultiplexerFilter = addLegacy(g, "MainConcept MPEG Multiplexer");
        if (!g.MultiplexerFilter)
            return cannotInstall("Mux");
    }
    return 1;
}

// The sink with its output file.
int addSink(RecordingEngine& g, bool traceName) {
    if (!addFileSink(g, "MainConcept Sink Filter", traceName))
        return 0;
    if (!ConfigureMpegSink(g))
        platform::messageBox(QStringLiteral("Cannot configure MPEG writer"));
    return 1;
}

// The screen source, the MPEG-2 encoder and the multiplexer: how every
// MPEG-2 plan begins.
int addScreenEncoderAndMultiplexer(RecordingEngine& g, ScreenPlan plan) {
    if (!ScreenSourceStep(g, plan))
        return 0;
    g.VideoEncoderFilter = addLegacy(g, "MainConcept MPEG-2 Video Encoder");
    if (!g.VideoEncoderFilter)
        return cannotInstall("MPEG Encoder");
    return addMultiplexer(g);
}

int addScalerWhenResizing(RecordingEngine& g) {
    if (!settings().Resize)
        return 1;
    g.ScalerFilter = addLegacy(g, "MainConcept ImageScaler");
    return g.ScalerFilter ? 1 : cannotInstall("Scaler");
}

} // namespace

int Mpeg2FilterPlan(RecordingEngine& g) {
    const Settings& s = settings();
    if (!addScreenEncoderAndMultiplexer(g, ScreenPlan::Mpeg2))
        return 0;
    if (!ConfigureMpegMux(g))
        platform::messageBox(QStringLiteral("MPEG Multiplexer cannot be configured"));
    if (!addScalerWhenResizing(g) || !addSink(g, false))
        return 0;
    if (!s.VideoOnly) {
        g.AudioEncoderFilter = addLegacy(g, "MainConcept Layer II Audio Encoder");
        if (!g.AudioEncoderFilter)
            return cannotInstall("MPEG Audio Encoder");
        if (!AddAudioSource(g))
            return 0;
    }
    if (!s.AudioOnly) {
        g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
        g.PreviewConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
        g.RendererFilter = addLegacy(g, "Video Renderer");
    }
    return 1;
}

int Mpeg2ConnectionPlan(RecordingEngine& g) {
    if (!AskVideoOnlyWhenAudioMissing(g))
        return 0;
    const Settings& s = settings();
    if (!s.VideoOnly && !join(g, g.AudioSourceFilter, s.AudioOutput, g.AudioEncoderFilter,
                              QStringLiteral("XForm In"))) {
        ReportAudioConnectFailure();
        return 0;
    }
    if (!JoinScreenToVideoInput(g, g.VideoEncoderFilter, "Input"))
        return 0;
    if (!joinAll(g, {{g.VideoEncoderFilter, "Output", g.MultiplexerFilter, "Input0",
                      "Cannot connect Encoder to Mux"},
                     {g.MultiplexerFilter, "Out", g.SinkFilter, "Input",
                      "Cannot connect Timer to File Writer"}}))
        return 0;
    if (!s.VideoOnly) {
        if (!joinOrSay(g, g.AudioEncoderFilter, "XForm Out", g.MultiplexerFilter, "Input1",
                       "Cannot connect Audio Encoder to Mux"))
            return 0;
        if (!ConfigureMpegAudioEncoder(g))
            platform::messageBox(QStringLiteral("Cannot configure audio encoder"));
    }
    if (!ConfigureMpeg2VideoEncoder(g))
        platform::messageBox(QStringLiteral("Cannot configure video encoder"));
    FinishPreviewAndGrabber(g);
    return 1;
}

int DualAudioMpeg2FilterPlan(RecordingEngine& g) {
    Settings& s = settings();
    const StartupFacts& f = facts();
    // Here the scaler comes before the multiplexer is configured.
    if (!addScreenEncoderAndMultiplexer(g, ScreenPlan::DualAudio) || !addScalerWhenResizing(g))
        return 0;
    if (!ConfigureMpegMux(g))
        platform::messageBox(QStringLiteral("MPEG Multiplexer cannot be configured"));
    if (!addSink(g, true))
        return 0;
    if (!s.VideoOnly) {
        g.AudioEncoderFilter = addLegacy(g, "MainConcept Layer II Audio Encoder");
        if (!g.AudioEncoderFilter)
            return cannotInstall("MPEG Audio Encoder");
        if ((f.IsVistaOrLater && s.Spekto == 0) || (!f.IsVistaOrLater && s.AudioGopher == 0)) {
            g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
            if (!g.AudioSourceFilter) {
                platform::messageBox(QStringLiteral("Cannot install %1 filter").arg(s.AudioSource));
                return 0;
            }
        } else if (f.IsVistaOrLater && s.Spekto == 1) {
            if (!CreateLoopbackAudioSource(g))
                return 0;
            s.AudioOutput = QStringLiteral("Out");
        }
    }
    g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
    if (!g.TeeFilter)
        return cannotInstall("Tee");
    if (g.PreviewActive) {
        g.PreviewConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
        g.RendererFilter = addLegacy(g, "Video Renderer");
        if (!g.RendererFilter)
            return cannotInstall("Renderer");
    }
    g.SecondAudioSourceFilter = addAudioInput(g, s.AudioSource);
    if (!g.SecondAudioSourceFilter) {
        platform::messageBox(
            QStringLiteral("Cannot install audio source %1 filter").arg(s.AudioSource));
        return 0;
    }
    g.SecondAudioEncoderFilter = addLegacy(g, "MainConcept Layer II Audio Encoder");
    if (!g.SecondAudioEncoderFilter)
        return cannotInstall("MPEG Audio Encoder 1");
    return 1;
}

int DualAudioMpeg2ConnectionPlan(RecordingEngine& g) {
    const Settings& s = settings();
    if (!s.VideoOnly && !join(g, g.AudioSourceFilter, s.AudioOutput, g.AudioEncoderFilter,
                              QStringLiteral("XForm In"))) {
        platform::messageBox(QStringLiteral("Cannot connect Audio to Encoder"));
        return 0;
    }
    if (!joinOrSay(g, g.SecondAudioSourceFilter, "Capture", g.SecondAudioEncoderFilter, "XForm In",
                   "Cannot connect Audio1 to Encoder1"))
        return 0;
    // The device source's pin is "Capture", the background source's "Output".
    if (!join(g, g.ScreenSourceFilter, screenPin(), g.TeeFilter, QStringLiteral("Input"))) {
        platform::messageBox(QStringLiteral("Cannot connect Screen Capture to tee"));
        return 0;
    }
    if (s.Resize) {
        if (!joinAll(g, {{g.TeeFilter, "Output1", g.ScalerFilter, "Input Video Pin",
                          "Cannot connect Scaler to Tee"},
                         {g.ScalerFilter, "Output Video Pin", g.VideoEncoderFilter, "Input",
                          "Cannot connect Encoder to Tee"}}))
            return 0;
        if (!ConfigureScaler(g))
            platform::messageBox(
                QStringLiteral("Cannot configure %1").arg(QStringLiteral("Scaler")));
    } else if (!joinOrSay(g, g.TeeFilter, "Output1", g.VideoEncoderFilter, "Input",
                          "Cannot connect Screen Capture to Encoder")) {
        return 0;
    }
    if (!joinAll(g, {{g.VideoEncoderFilter, "Output", g.MultiplexerFilter, "Input0",
                      "Cannot connect Encoder to Mux"},
                     {g.MultiplexerFilter, "Out", g.SinkFilter, "Input",
                      "Cannot connect Mux to File Writer"}}))
        return 0;
    if (g.PreviewActive)
        renderPreview(g);
    if (!s.VideoOnly) {
        if (!joinAll(g, {{g.AudioEncoderFilter, "XForm Out", g.MultiplexerFilter, "Input1",
                          "Cannot connect Audio Encoder to Mux"},
                         {g.SecondAudioEncoderFilter, "XForm Out", g.MultiplexerFilter, "Input2",
                          "Cannot connect Audio Encoder 1 to Mux 2"}}))
            return 0;
    }
    if (!ConfigureMpeg2VideoEncoder(g))
        platform::messageBox(QStringLiteral("Cannot configure video encoder"));
    return 1;
}

} // namespace recorder
