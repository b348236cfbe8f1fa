// The AVI plans: a video codec (MPEG-4 AVI and installed codecs) and
// uncompressed pictures.

#include "platform/media/categories.h"
#include "recorder/core/formats.h"
#include "recorder/core/trace.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/codecstate.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"

namespace recorder {
namespace {

using platform::media::FAILED;
using platform::media::PinDirection;
using platform::media::PinPtr;
using namespace plan;

// The codec's first pin of a direction (codecs are joined by position).
PinPtr firstPin(const FilterPtr& filter, PinDirection dir) {
    // A missing filter gives an empty pin, which joinPins then refuses.
    if (!filter)
        return {};
    std::vector<PinPtr> pins;
    // Pins are taken in enumeration order, so the first pin of the requested direction is the one
    // used.
    filter->EnumPins(pins);
    for (const PinPtr& p : pins)
        if (p->direction() == dir)
            return p;
    return {};
}

bool joinPins(EngineState& g, const PinPtr& out, const PinPtr& in) {
    // Null pins or a missing graph give false without calling ConnectDirect. Only a FAILED result
    // counts as a refusal, so any success code counts as joined.
    return out && in && g.m_pGB && !FAILED(g.m_pGB->ConnectDirect(out, in));
}

// The sound comes from the named source's own pin, or "Out" of the loopback.
QString aviAudioPin(const EngineState& g) {
    const Settings& s = g.values;
    // On older systems, or with Spekto 0, the pin named by AudioOutput is used. Only a non-zero
    // Spekto on a newer system takes "Out".
    if (!g.request.vistaOrLater || s.Spekto == 0)
        return s.AudioOutput;
    return QStringLiteral("Out");
}

int addFileWriter(EngineState& g) {
    return addFileSink(g, "File writer", true);
}

// Interleaving messages come from the media framework's own message box.
void frameworkMessage(EngineState& g, const char* text) {
    // These are notices under the caption "Error", so the build goes on after them.
    say(g, QLatin1String(text), QStringLiteral("Error"));
}

// Interleaving and master stream of the AVI multiplexer; 0 when the master
// stream cannot be set.
int configureInterleaving(EngineState& g, int mode, std::int64_t interleave) {
    // Without a multiplexer, or without its interleaving interface, interleaving is skipped
    // silently. Failures of put_Mode and put_Interleaving only add a notice.
    const auto interleaving =
        g.MultiplexerFilter ? g.MultiplexerFilter->query<platform::media::ConfigInterleaving>()
                            : nullptr;
    if (interleaving) {
        if (FAILED(interleaving->put_Mode(mode)))
            frameworkMessage(g, "Could not set interleaving mode");
        // A negative interleave leaves the multiplexer's own interleave time in place.
        if (interleave >= 0 && FAILED(interleaving->put_Interleaving(interleave, 0)))
            frameworkMessage(g, "Could not put interleave time");
    }
    const auto mux =
        g.MultiplexerFilter ? g.MultiplexerFilter->query<platform::media::ConfigAviMux>() : nullptr;
    // Of all the multiplexer settings, only a missing master-stream interface stops the build.
    if (!mux) {
        return fail(g, EngineStep::Multiplexer, QStringLiteral("Cannot set master stream"));
    }
    mux->SetMasterStream(1);
    return 1;
}

} // namespace

int AviCodecFilterPlan(EngineState& g) {
    Settings& s = g.values;
    // MPEG-4 AVI replaces any chosen codec with kMpeg4AviCodec in the settings, so the state file
    // and the failure message below use that same name.
    if (isFormat(s.Protocol, Format::Mpeg4Avi))
        s.VideoCodec = QLatin1String(kMpeg4AviCodec);
    if (!ScreenSourceStep(g, ScreenPlan::AviCodec))
        return 0;
    // The codec is looked up by name among the video compressors. If no codec has that name, the
    // build fails and the message names it.
    g.VideoEncoderFilter = AddFilterByName(
        g.m_pGB.get(), platform::media::CLSID_VideoCompressorCategory, s.VideoCodec);
    if (!g.VideoEncoderFilter) {
        return fail(g, EngineStep::Encoder,
                    QStringLiteral("Cannot install codec %1").arg(s.VideoCodec));
    }
    // A codec without the dialogs interface gets no stored state and shows no dialog. The state is
    // applied before any of the codec's pins are joined.
    g.CodecDialogs = g.VideoEncoderFilter->query<platform::media::CompressDialogs>();
    if (g.CodecDialogs)
        ApplyCodecState(*g.CodecDialogs, s.VideoCodec, g.host.panelWindow());
    g.MultiplexerFilter = addLegacy(g, "AVI Mux");
    if (!g.MultiplexerFilter)
        return cannotInstall(g, "Mux");
    if (!addFileWriter(g))
        return 0;
    g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
    if (!g.TeeFilter)
        return cannotInstall(g, "Tee");
    // The preview converter is not checked here. For codec AVI, the connection plan turns the
    // preview off when this converter is missing.
    g.PreviewConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
    if (g.PreviewActive) {
        g.RendererFilter = addLegacy(g, "Video Renderer");
        if (!g.RendererFilter)
            return cannotInstall(g, "Renderer");
    }
    // The audio source is added only when the recording is not picture-only.
    if (!s.VideoOnly && !AddAudioSource(g))
        return 0;
    return 1;
}

int AviCodecConnectionPlan(EngineState& g) {
    const Settings& s = g.values;
    // The device source's pin is "Capture", the background source's "Output".
    const QString screen = screenPin(g);
    // An audio-only recording skips the whole picture chain, from the screen source to the
    // multiplexer.
    if (!s.AudioOnly) {
        if (g.SampleGrabberFilter) {
            if (!join(g, g.ScreenSourceFilter, screen, g.SampleGrabberFilter,
                      QStringLiteral("Input"))) {
                return fail(g, EngineStep::Join,
                            QStringLiteral("Cannot connect Screen Capture to SG"));
            }
            if (!joinOrSay(g, g.SampleGrabberFilter, "Output", g.TeeFilter, "Input",
                           "Cannot connect Tee to SG"))
                return 0;
        } else if (!join(g, g.ScreenSourceFilter, screen, g.TeeFilter, QStringLiteral("Input"))) {
            return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Tee to screen"));
        }
        // The tee's "Output1" feeds the codec's first input, and the codec's first output feeds
        // the multiplexer's "Input 01". Both joins are made by position, not by pin name.
        if (!joinPins(g, GetPin(g.TeeFilter, PinDirection::Output, QStringLiteral("Output1")),
                      firstPin(g.VideoEncoderFilter, PinDirection::Input))) {
            return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Tee to Encoder"));
        }
        if (!joinPins(
                g, firstPin(g.VideoEncoderFilter, PinDirection::Output),
                GetPin(g.MultiplexerFilter, PinDirection::Input, QStringLiteral("Input 01")))) {
            return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Encoder to Mux"));
        }
    }
    // For codec AVI the preview is rendered before the sound is joined, and a render failure is
    // ignored. A missing converter turns the preview off instead of stopping the build.
    if (g.PreviewActive && isFormat(s.Protocol, Format::CodecAvi)) {
        if (!g.PreviewConverterFilter)
            g.PreviewActive = false;
        else
            renderPreview(g);
    }
    // A failed sound join is reported by ReportAudioConnectFailure instead of fail.
    if (!s.VideoOnly && !join(g, g.AudioSourceFilter, aviAudioPin(g), g.MultiplexerFilter,
                              QStringLiteral("Input 02"))) {
        ReportAudioConnectFailure(g);
        return 0;
    }
    if (!joinOrSay(g, g.MultiplexerFilter, "AVI Out", g.SinkFilter, "Input",
                   "Cannot connect Mux to File Writer"))
        return 0;
    // MPEG-4 AVI renders its preview only after the file writer is joined, and a failure here is
    // only a notice.
    if (g.PreviewActive && isFormat(s.Protocol, Format::Mpeg4Avi) && !renderPreview(g))
        say(g, QStringLiteral("Cannot render tee"));
    // Interleaving is set only when both picture and sound are recorded. MPEG-4 AVI passes
    // 10000000, while codec AVI passes -1 to keep the multiplexer's own interleave time.
    if (!s.VideoOnly && !s.AudioOnly &&
        !configureInterleaving(g, platform::media::INTERLEAVE_FULL,
                               isFormat(s.Protocol, Format::Mpeg4Avi) ? 10000000 : -1))
        return 0;
    // With buffering and one-shot both off, the grabber keeps passing every sample on instead of
    // stopping after the first one.
    if (g.Grabber) {
        g.Grabber->SetBufferSamples(false);
        g.Grabber->SetOneShot(false);
    }
    return 1;
}

// This plan does not check VideoOnly or AudioOnly: it always builds both the picture path and the
// sound path.
int UncompressedAviFilterPlan(EngineState& g) {
    const Settings& s = g.values;
    if (!ScreenSourceStep(g, ScreenPlan::UncompressedAvi))
        return 0;
    g.MultiplexerFilter = addLegacy(g, "AVI Mux");
    if (!g.MultiplexerFilter)
        return cannotInstall(g, "Mux");
    // The multiplexer takes the held state, which is not tied to any codec name. When nothing is
    // held, its dialog is shown instead.
    g.CodecDialogs = g.MultiplexerFilter->query<platform::media::CompressDialogs>();
    if (g.CodecDialogs)
        ApplyHeldCodecState(*g.CodecDialogs, g.host.panelWindow());
    if (!addFileWriter(g))
        return 0;
    // Only Spekto 1 makes the loopback source here. Setting AudioOutput to "Out" makes aviAudioPin
    // name the loopback pin whatever its own test decides.
    if (g.request.vistaOrLater && s.Spekto == 1) {
        // The loopback source records what the speakers play; it is made and
        // set up by its class, as the other plans do, since no named capture
        // source stands for it here.
        if (!CreateLoopbackAudioSource(g))
            return 0;
        g.values.AudioOutput = QStringLiteral("Out");
    } else {
        g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
        if (!g.AudioSourceFilter) {
            return fail(g, EngineStep::AudioSource,
                        QStringLiteral("Cannot install audio source %1 filter").arg(s.AudioSource));
        }
    }
    g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
    if (!g.TeeFilter)
        return cannotInstall(g, "Tee");
    g.PreviewConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
    // The connection plan passes the recorded picture through a converter of
    // its own ("Color1") between the tee and the multiplexer.
    g.RecordingConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
    if (!g.RecordingConverterFilter)
        return cannotInstall(g, "Color1");
    // The renderer is always required here, because the connection plan treats a failed preview
    // render as a failure.
    g.RendererFilter = addLegacy(g, "Video Renderer");
    if (!g.RendererFilter)
        return cannotInstall(g, "Renderer");
    return 1;
}

int UncompressedAviConnectionPlan(EngineState& g) {
    // The device source's pin is "Capture", and any other source uses "Output". If any of the
    // three joins fails, the plan returns 0.
    if (!joinAll(g, {{g.ScreenSourceFilter,
                      screenPin(g) == QLatin1String("Capture") ? "Capture" : "Output", g.TeeFilter,
                      "Input", "Cannot connect Screen Capture to Tee"},
                     {g.TeeFilter, "Output1", g.RecordingConverterFilter, "Video In",
                      "Cannot connect Tee to Color1"},
                     {g.RecordingConverterFilter, "Video Out", g.MultiplexerFilter, "Input 01",
                      "Cannot connect Color1 to Mux"}}))
        return 0;
    // Unlike the codec plan, a failed sound join here is a plain join failure.
    if (!join(g, g.AudioSourceFilter, aviAudioPin(g), g.MultiplexerFilter,
              QStringLiteral("Input 02"))) {
        return fail(g, EngineStep::Join, QStringLiteral("Cannot connect Audio to Encoder"));
    }
    if (!joinOrSay(g, g.MultiplexerFilter, "AVI Out", g.SinkFilter, "Input",
                   "Cannot connect Mux to File Writer"))
        return 0;
    if (!renderPreview(g)) {
        return fail(g, EngineStep::Graph, QStringLiteral("Cannot render tee"));
    }
    // The plan's result is the interleaving step's result, with capture interleaving and an
    // interleave time of 50000000.
    return configureInterleaving(g, platform::media::INTERLEAVE_CAPTURE, 50000000);
}

} // namespace recorder
