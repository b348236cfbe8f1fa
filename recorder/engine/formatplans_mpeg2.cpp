// The MPEG-2 plans (MPEG-2, DVD, MPEG-2 for MP4), with one or two sound sources.

#include "platform/media/categories.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"

namespace recorder {
namespace {

using platform::media::CLSID_AudioInputDeviceCategory;
using platform::media::CLSID_LegacyAmFilterCategory;
using platform::media::FAILED;
using platform::media::PinDirection;
using namespace plan;

// The multiplexer, added twice when its first instance shows a busy first input.
int addMultiplexer(EngineState& g) {
    // After enumerating the inputs, when the first listed name contains "Input1" a second
    // multiplexer is added and replaces the first in MultiplexerFilter. The first instance is not
    // removed here.
    g.MultiplexerFilter = addLegacy(g, "MainConcept MPEG Multiplexer");
    if (!g.MultiplexerFilter)
        return cannotInstall(g, "Mux");
    if (FAILED(EnumInputPins(g.MultiplexerFilter, PinDirection::Input)))
        return cannotInstall(g, "Mux");
    if (InputPinNames[0].contains(QStringLiteral("Input1"))) {
        g.MultiplexerFilter = addLegacy(g, "MainConcept MPEG Multiplexer");
        if (!g.MultiplexerFilter)
            return cannotInstall(g, "Mux");
    }
    return 1;
}

// The sink with its output file.
int addSink(EngineState& g, bool traceName) {
    // A missing sink is fatal, while a sink that cannot be configured is only reported.
    if (!addFileSink(g, "MainConcept Sink Filter", traceName))
        return 0;
    if (!ConfigureMpegSink(g))
        say(g, QStringLiteral("Cannot configure MPEG writer"));
    return 1;
}

// The screen source, the MPEG-2 encoder and the multiplexer: how every
// MPEG-2 plan begins.
int addScreenEncoderAndMultiplexer(EngineState& g, ScreenPlan plan) {
    // Steps run in order and stop at the first failure, so the encoder is only added once the
    // screen source is ready.
    if (!ScreenSourceStep(g, plan))
        return 0;
    g.VideoEncoderFilter = addLegacy(g, "MainConcept MPEG-2 Video Encoder");
    if (!g.VideoEncoderFilter)
        return cannotInstall(g, "MPEG Encoder");
    return addMultiplexer(g);
}

// Returns 1 with no scaler when Resize is off.
int addScalerWhenResizing(EngineState& g) {
    if (!g.values.Resize)
        return 1;
    g.ScalerFilter = addLegacy(g, "MainConcept ImageScaler");
    return g.ScalerFilter ? 1 : cannotInstall(g, "Scaler");
}

} // namespace

// Failing to configure the multiplexer is only reported. The scaler and sink come after it, and an
// audio encoder and source are added unless recording video only. The tee, converter and renderer
// are added unchecked unless recording audio only.
int Mpeg2FilterPlan(EngineState& g) {
    const Settings& s = g.values;
    if (!addScreenEncoderAndMultiplexer(g, ScreenPlan::Mpeg2))
        return 0;
    if (!ConfigureMpegMux(g))
        say(g, QStringLiteral("MPEG Multiplexer cannot be configured"));
    if (!addScalerWhenResizing(g) || !addSink(g, false))
        return 0;
    if (!s.VideoOnly) {
        g.AudioEncoderFilter = addLegacy(g, "MainConcept Layer II Audio Encoder");
        if (!g.AudioEncoderFilter)
            return cannotInstall(g, "MPEG Audio Encoder");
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

int Mpeg2ConnectionPlan(EngineState& g) {
    if (!AskVideoOnlyWhenAudioMissing(g))
        return 0;
    const Settings& s = g.values;
    // The audio source's pin named by AudioOutput feeds the audio encoder's "XForm In".
    if (!s.VideoOnly && !join(g, g.AudioSourceFilter, s.AudioOutput, g.AudioEncoderFilter,
                              QStringLiteral("XForm In"))) {
        ReportAudioConnectFailure(g);
        return 0;
    }
    if (!JoinScreenToVideoInput(g, g.VideoEncoderFilter, "Input"))
        return 0;
    // Video takes the multiplexer's "Input0". Audio is joined to "Input1" afterwards.
    if (!joinAll(g, {{g.VideoEncoderFilter, "Output", g.MultiplexerFilter, "Input0",
                      "Cannot connect Encoder to Mux"},
                     {g.MultiplexerFilter, "Out", g.SinkFilter, "Input",
                      "Cannot connect Timer to File Writer"}}))
        return 0;
    if (!s.VideoOnly) {
        if (!joinOrSay(g, g.AudioEncoderFilter, "XForm Out", g.MultiplexerFilter, "Input1",
                       "Cannot connect Audio Encoder to Mux"))
            return 0;
        // Encoders are configured only after they are connected, and a configuration failure is
        // only reported.
        if (!ConfigureMpegAudioEncoder(g))
            say(g, QStringLiteral("Cannot configure audio encoder"));
    }
    if (!ConfigureMpeg2VideoEncoder(g))
        say(g, QStringLiteral("Cannot configure video encoder"));
    FinishPreviewAndGrabber(g);
    return 1;
}

// Two audio sources each get their own Layer II encoder, feeding multiplexer inputs 1 and 2. The
// tee is always required, while the converter and renderer are added only when PreviewActive is
// set. The second audio source and encoder are added even when recording video only.
int DualAudioMpeg2FilterPlan(EngineState& g) {
    Settings& s = g.values;
    // Here the scaler comes before the multiplexer is configured.
    if (!addScreenEncoderAndMultiplexer(g, ScreenPlan::DualAudio) || !addScalerWhenResizing(g))
        return 0;
    if (!ConfigureMpegMux(g))
        say(g, QStringLiteral("MPEG Multiplexer cannot be configured"));
    if (!addSink(g, true))
        return 0;
    if (!s.VideoOnly) {
        g.AudioEncoderFilter = addLegacy(g, "MainConcept Layer II Audio Encoder");
        if (!g.AudioEncoderFilter)
            return cannotInstall(g, "MPEG Audio Encoder");
        // The first audio source is the named device when vistaOrLater is set with Spekto 0, or is
        // clear with AudioGopher 0. It is the loopback when vistaOrLater is set with Spekto 1. Any
        // other combination leaves AudioSourceFilter as it was.
        if ((g.request.vistaOrLater && s.Spekto == 0) ||
            (!g.request.vistaOrLater && s.AudioGopher == 0)) {
            g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
            if (!g.AudioSourceFilter) {
                return fail(g, EngineStep::AudioSource,
                            QStringLiteral("Cannot install %1 filter").arg(s.AudioSource));
            }
        } else if (g.request.vistaOrLater && s.Spekto == 1) {
            if (!CreateLoopbackAudioSource(g))
                return 0;
            // The loopback's output pin is "Out". Because `s` refers to g.values, the new pin name
            // stays in the settings for the connection plan.
            s.AudioOutput = QStringLiteral("Out");
        }
    }
    g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
    if (!g.TeeFilter)
        return cannotInstall(g, "Tee");
    if (g.PreviewActive) {
        g.PreviewConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
        g.RendererFilter = addLegacy(g, "Video Renderer");
        if (!g.RendererFilter)
            return cannotInstall(g, "Renderer");
    }
    g.SecondAudioSourceFilter = addAudioInput(g, s.AudioSource);
    if (!g.SecondAudioSourceFilter) {
        return fail(g, EngineStep::AudioSource,
                    QStringLiteral("Cannot install audio source %1 filter").arg(s.AudioSource));
    }
    g.SecondAudioEncoderFilter = addLegacy(g, "MainConcept Layer II Audio Encoder");
    if (!g.SecondAudioEncoderFilter)
        return cannotInstall(g, "MPEG Audio Encoder 1");
    return 1;
}

// Unlike Mpeg2ConnectionPlan, this asks no video-only question and uses no grabber: the screen
// source always feeds the tee directly. The second audio source is joined to its encoder even when
// recording video only, but it reaches the multiplexer only when not.
int DualAudioMpeg2ConnectionPlan(EngineState& g) {
    const Settings& s = g.values;
    if (!s.VideoOnly && !join(g, g.AudioSourceFilter, s.AudioOutput, g.AudioEncoderFilter,
                              QStringLiteral("XForm In"))) {
        return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Audio to Encoder"));
    }
    if (!joinOrSay(g, g.SecondAudioSourceFilter, "Capture", g.SecondAudioEncoderFilter, "XForm In",
                   "Cannot connect Audio1 to Encoder1"))
        return 0;
    // The device source's pin is "Capture", the background source's "Output".
    if (!join(g, g.ScreenSourceFilter, screenPin(g), g.TeeFilter, QStringLiteral("Input"))) {
        return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Screen Capture to tee"));
    }
    if (s.Resize) {
        if (!joinAll(g, {{g.TeeFilter, "Output1", g.ScalerFilter, "Input Video Pin",
                          "Cannot connect Scaler to Tee"},
                         {g.ScalerFilter, "Output Video Pin", g.VideoEncoderFilter, "Input",
                          "Cannot connect Encoder to Tee"}}))
            return 0;
        // The scaler stays in the chain even when it cannot be configured, and that failure is
        // only reported.
        if (!ConfigureScaler(g))
            say(g, QStringLiteral("Cannot configure %1").arg(QStringLiteral("Scaler")));
    } else if (!joinOrSay(g, g.TeeFilter, "Output1", g.VideoEncoderFilter, "Input",
                          "Cannot connect Screen Capture to Encoder")) {
        return 0;
    }
    if (!joinAll(g, {{g.VideoEncoderFilter, "Output", g.MultiplexerFilter, "Input0",
                      "Cannot connect Encoder to Mux"},
                     {g.MultiplexerFilter, "Out", g.SinkFilter, "Input",
                      "Cannot connect Mux to File Writer"}}))
        return 0;
    // A failed preview clears PreviewActive, but nothing here hides the video window.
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
        say(g, QStringLiteral("Cannot configure video encoder"));
    return 1;
}

} // namespace recorder
