/*
 * Creates the screen and audio sources of a recording graph kept in EngineState and writes the
 * MPEG filters' parameter sets. Filter sources go through createSetUpAndAdd, which creates an
 * instance, sets it up, then adds a second instance to the graph and sets that up as well.
 * Parameter lists are computed from EncoderInputs, gathered from the settings, the request and the
 * outcome, and written by applyParameters. Problems are reported through fail, say or ask into the
 * engine state, and each step returns 1 or 0 to its caller.
 */
#include "recorder/engine/capturesources.h"

#include "platform/bus/windowbus.h"
#include "platform/capture/capturebackend.h"
#include "platform/media/categories.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "recorder/core/trace.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/graphtoolkit.h"

#include <cmath>

namespace recorder {

using platform::media::CLSID_AudioInputDeviceCategory;
using platform::media::CLSID_LegacyAmFilterCategory;
using platform::media::FilterRegistry;
using platform::media::Variant;
using platform::media::VarType;

// Any nonempty text from the capture back-end wins; only an empty one falls back to ours.
QString ScreenSourceFailureText(const QString& ours) {
    const QString backend = platform::capture::captureBackend().failureText();
    return backend.isEmpty() ? ours : backend;
}

namespace {

// Absolute tolerance 0.001: 29.9700003f matches 29.97, 29.96 does not.
bool nearly(float value, double target) {
    return std::fabs(double(value) - target) < 0.001;
}

// Creates a source of a class into `slot`, sets it up, then puts a fresh
// instance (set up the same way) into the graph under `name`. Each failure
// is the build's failure; 1 when the source is in the graph.
struct SourceMessages {
    // Given to ScreenSourceFailureText as ours on the screen step, shown as is otherwise.
    const char* cannotCreate;
    const char* cannotSetUp;
    const char* before;    // shown first when adding fails; may be null
    // Its %1 receives AddFilterErrorName of the add status.
    const char* cannotAdd; // with the error name
};
int createSetUpAndAdd(EngineState& g, EngineStep step, const platform::media::Guid& clsid,
                      FilterPtr& slot, const QString& name, int (*setUp)(EngineState&),
                      const SourceMessages& messages) {
    // The slot is assigned before any check, so it holds the first instance even when set-up
    // fails.
    slot = FilterRegistry::instance().createByClass(clsid);
    // A screen source the capture back-end cannot make says why in its words.
    const bool screen = step == EngineStep::ScreenSource;
    if (!slot)
        return fail(g, step,
                    screen ? ScreenSourceFailureText(QLatin1String(messages.cannotCreate))
                           : QLatin1String(messages.cannotCreate),
                    name);
    // The first instance is set up before the graph is touched; a refusal ends the build with no
    // filter added.
    if (!setUp(g))
        return fail(g, step, QLatin1String(messages.cannotSetUp), name);
    // The first instance leaves the graph, its result ignored, before the slot takes a new one.
    if (g.m_pGB)
        g.m_pGB->RemoveFilter(slot);
    slot = FilterRegistry::instance().createByClass(clsid);
    // No instance or no graph gives E_FAIL, so the add failure path below reports it.
    const HRESULT status =
        slot && g.m_pGB ? g.m_pGB->AddFilter(slot, name) : platform::media::E_FAIL;
    // A second creation that fails on the screen step reports the back-end's reason when it has
    // one, skipping the before text.
    if (!slot && screen && !ScreenSourceFailureText({}).isEmpty())
        return fail(g, step, ScreenSourceFailureText({}), name);
    if (!slot || platform::media::FAILED(status)) {
        if (messages.before)
            say(g, QLatin1String(messages.before));
        const QString cause = AddFilterErrorName(status);
        return fail(g, step, QLatin1String(messages.cannotAdd).arg(cause), name, cause);
    }
    // The set-up does not travel between instances here: the new one gets it too.
    setUp(g);
    return 1;
}

// What the encoders' parameter sets are computed from.
EncoderInputs encoderInputs(const EngineState& g) {
    // Request and outcome fields join the settings: the DVD and resize state come from the
    // outcome, the DVD bitrate from the request.
    EncoderInputs in;
    in.protocol = g.values.Protocol;
    in.videoBitrate = g.values.VideoBitrate;
    in.audioBitrate = g.values.AudioBitrate;
    in.dvdMode = g.values.DvdMode;
    in.dvdActive = g.outcome.dvdActive;
    in.resizeActive = g.outcome.resizeActive;
    in.resizeWidth = g.outcome.resizeWidth;
    in.resizeHeight = g.outcome.resizeHeight;
    in.dvdVideoBitrate = g.request.dvdVideoBitrate;
    return in;
}

} // namespace

void roundVideoFrameRate(Settings& s) {
    float& rate = s.FrameRate;
    // Only these two rates change; 25 or 29.9 stay as they are.
    if (nearly(rate, 29.97))
        rate = 30.0f;
    else if (nearly(rate, 23.97))
        rate = 24.0f;
}

// Uses the before text, so an add failure shows two messages.
int CreateBackgroundScreenSource(EngineState& g) {
    return createSetUpAndAdd(
        g, EngineStep::ScreenSource, platform::media::CLSID_BackgroundScreenSource,
        g.ScreenSourceFilter, QStringLiteral("ScrCap BCK"), ConfigureBackgroundScreenSource,
        {"Cannot create screen capture filter", "Cannot communicate with screen capture filter",
         "Cannot add screen capture filter", "Cannot add video filter (%1)"});
}

int ConfigureBackgroundScreenSource(EngineState& g) {
    const auto setup = g.ScreenSourceFilter
                           ? g.ScreenSourceFilter->query<platform::media::BackgroundScreenSetup>()
                           : nullptr;
    if (!setup)
        return 0;
    const Settings& s = g.values;
    const ScreenFacts& region = g.request.screen;
    // The picked window is focused before the source reads its set-up.
    if (region.PickedWindow)
        g.host.focusWindow(region.PickedWindow);
    // Thirteen values in a fixed order read by the source; the frame rate is truncated here, 29.97
    // giving 29, not rounded as in ConfigureScreenDevice.
    const std::int64_t values[13] = {std::int64_t(s.FrameRate),
                                     s.Bitcount,
                                     s.xTop,
                                     s.yTop,
                                     s.xBottom,
                                     s.yBottom,
                                     s.Protocol,
                                     s.VideoBitrate,
                                     1,
                                     s.Cursor,
                                     0,
                                     std::int64_t(region.PickedWindow),
                                     s.HideWindow};
    return platform::media::SUCCEEDED(setup->Setup(values)) ? 1 : 0;
}

int ConfigureScreenDevice(EngineState& g) {
    const auto config = g.ScreenSourceFilter
                            ? g.ScreenSourceFilter->query<platform::media::ScreenCaptureConfig>()
                            : nullptr;
    if (!config)
        return 0;
    const Settings& s = g.values;
    // Region and rate results are not read; 1 follows once the interface exists.
    config->SetRegion(s.xTop, s.yTop, s.xBottom, s.yBottom);
    // Rounds the stored setting itself, so 29.97 becomes 30 in the settings before the source gets
    // the integer.
    roundVideoFrameRate(g.values);
    config->SetFrameRate(int(g.values.FrameRate));
    return 1;
}

FilterPtr addAudioInput(EngineState& g, const QString& name) {
    // A null graph pointer is passed on as it is.
    return AddFilterByName(g.m_pGB.get(), CLSID_AudioInputDeviceCategory, name);
}

int AddAudioSource(EngineState& g) {
    Settings& s = g.values;
    // Wave-in mode wins over the other settings; the source is then the named push filter and its
    // output pin is "Out".
    if (g.request.waveInMode) {
        g.AudioSourceFilter = AddFilterByName(g.m_pGB.get(), CLSID_LegacyAmFilterCategory,
                                              QStringLiteral("PushSource Audio Orv"));
        s.AudioOutput = QStringLiteral("Out");
    } else if ((g.request.vistaOrLater && s.Spekto == 0) ||
               (!g.request.vistaOrLater && s.AudioGopher == 0)) {
        g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
        if (!g.AudioSourceFilter) {
            // One retry after the prompt succeeds, with the name as it then stands in the
            // settings.
            if (!PromptForAudioSource(g))
                return 0;
            g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
        }
    } else if (g.request.vistaOrLater && s.Spekto == 1) {
        // Loopback capture when Spekto is 1 on Vista or later; its output pin is "Out".
        if (!CreateLoopbackAudioSource(g))
            return 0;
        s.AudioOutput = QStringLiteral("Out");
    }
    return 1;
}

int CreateLoopbackAudioSource(EngineState& g) {
    // No before text: an add failure shows only the add message.
    return createSetUpAndAdd(
        g, EngineStep::AudioSource, platform::media::CLSID_LoopbackAudioSource, g.AudioSourceFilter,
        QStringLiteral("VarAru5 Filter"), ConfigureLoopbackAudioSource,
        {"Cannot create VarAru5 audio filter (1)", "Cannot setup audio capture filter", nullptr,
         "Cannot add audio filter (%1)"});
}

int ConfigureLoopbackAudioSource(EngineState& g) {
    const FilterPtr& source = g.AudioSourceFilter;
    const auto setup = source ? source->query<platform::media::LoopbackAudioSetup>() : nullptr;
    if (!setup)
        return 0;
    // Called on both instances by createSetUpAndAdd, with the recording's protocol.
    return platform::media::SUCCEEDED(setup->Setup(1, g.values.Protocol)) ? 1 : 0;
}

int PromptForAudioSource(EngineState& g) {
    // Returns whatever ask gives; a named but missing source fails the build instead.
    if (g.values.AudioSource.isEmpty())
        return ask(g, EngineQuestion::SearchAudioSource);
    return fail(
        g, EngineStep::AudioSource,
        QStringLiteral("Audio recording problem.... See Audio Troubleshooting under Help."));
}

int ReportAudioConnectFailure(EngineState& g) {
    // The loopback case keeps the named source; only the other case asks for it to be forgotten.
    // Both report with say and set the step, without fail.
    if (g.request.vistaOrLater && g.values.Spekto == 1) {
        say(g, QStringLiteral("Cannot setup audio recording. Possible reasons: \n\nyour audio "
                              "system settings are "
                              "not "
                              "accepted \nall audio sources are disabled \nthe \"Auto Detect\" "
                              "option is not enabled "
                              "in Settings \n\nSee Audio Troubleshooting under Help."));
        g.outcome.error.step = EngineStep::AudioSource;
        return 0;
    }
    say(g, QStringLiteral("Cannot record audio. Make sure your audio system is NOT setup "
                          "on surround or quadraphonic sound. See Audio Troubleshooting "
                          "under Help."));
    // The named source cannot record this way: the caller forgets it.
    g.outcome.forgetAudioSource = true;
    g.outcome.error.step = EngineStep::AudioSource;
    return 0;
}

int applyParameters(const FilterPtr& filter, const ParameterList& list) {
    // No parameter interface, as with a null filter, gives 0 before anything is written.
    const auto set = filter ? filter->query<platform::media::ParameterSet>() : nullptr;
    if (!set)
        return 0;
    for (const ParameterValue& p : list) {
        const platform::media::Guid id = platform::media::Guid::parse(p.id);
        Variant value;
        // The current value is read first so its type can be kept; the read's result is not
        // checked.
        set->GetValue(id, value);
        // Int and UInt force the variant's type; AsRead keeps the filter's type, so a UInt stays
        // UInt, and turns an empty one into I4.
        switch (p.type) {
        case ParameterType::Int:
            value.vt = VarType::Int;
            break;
        case ParameterType::UInt:
            value.vt = VarType::UInt;
            break;
        case ParameterType::AsRead:
            if (value.vt == VarType::Empty)
                value.vt = VarType::I4;
            break;
        }
        value.value = p.value;
        // The first refused value ends the loop and nothing is committed, though earlier values
        // were already set.
        if (platform::media::FAILED(set->SetValue(id, value)))
            return 0;
    }
    // An empty list still commits.
    return platform::media::SUCCEEDED(set->CommitChanges()) ? 1 : 0;
}

int ConfigureMpegSink(EngineState& g) {
    return applyParameters(g.SinkFilter, mpegSinkParameters());
}

int ConfigureMpegMux(EngineState& g) {
    // The mux and MPEG-2 encoder lists also depend on the DVD data in the engine state.
    return applyParameters(g.MultiplexerFilter, mpegMuxParameters(encoderInputs(g), g.dvd));
}

int ConfigureScaler(EngineState& g) {
    return applyParameters(g.ScalerFilter, scalerParameters(encoderInputs(g)));
}

int ConfigureMpeg2VideoEncoder(EngineState& g) {
    return applyParameters(g.VideoEncoderFilter,
                           mpeg2VideoEncoderParameters(encoderInputs(g), g.dvd));
}

int ConfigureMpegAudioEncoder(EngineState& g) {
    const FilterPtr& encoder = g.AudioEncoderFilter;
    const ParameterList list = mpegAudioEncoderParameters(encoderInputs(g));
    if (list.isEmpty()) {
        // The encoder keeps its own rate; the set is still committed.
        const auto set = encoder ? encoder->query<platform::media::ParameterSet>() : nullptr;
        return set && platform::media::SUCCEEDED(set->CommitChanges()) ? 1 : 0;
    }
    return applyParameters(encoder, list);
}

int BuildAudioTestGraph(EngineState& g) {
    // A test graph from the named audio input to a WAV Dest filter: it needs the graph, adds both
    // filters, then joins the source's first output pin to the writer's "In" pin.
    Settings& s = g.values;
    if (!g.m_pGB) {
        return fail(g, EngineStep::Graph, QStringLiteral("Cannot query FilterGraph"));
    }
    g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
    if (!g.AudioSourceFilter) {
        return fail(g, EngineStep::AudioSource,
                    QStringLiteral("Cannot install audio %1 filter").arg(s.AudioSource));
    }
    g.WavDestFilter =
        AddFilterByName(g.m_pGB.get(), CLSID_LegacyAmFilterCategory, QStringLiteral("WAV Dest"));
    if (!g.WavDestFilter) {
        return fail(g, EngineStep::Graph,
                    QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("WAV Dest")));
    }
    const platform::media::PinPtr in =
        GetPin(g.WavDestFilter, platform::media::PinDirection::Input, QStringLiteral("In"));
    // OutputPinCount and OutputPinNames are read only after DumpFilterPins has succeeded on the
    // source.
    if (platform::media::FAILED(DumpFilterPins(g.AudioSourceFilter))) {
        return fail(g, EngineStep::AudioSource,
                    QStringLiteral("Cannot find audio source pins (%1)").arg(s.AudioSource));
    }
    if (OutputPinCount == 0) {
        return fail(g, EngineStep::AudioSource,
                    QStringLiteral("Cannot find output audio source pins (%1)").arg(s.AudioSource));
    }
    // The body returns on its first pass, so only the first listed output pin is tried.
    for (int i = 0; i < OutputPinCount; ++i) {
        const platform::media::PinPtr out = GetPin(
            g.AudioSourceFilter, platform::media::PinDirection::Output, OutputPinNames[size_t(i)]);
        // Set before the join, so the setting names the first pin even when the join fails.
        s.AudioOutput = OutputPinNames[0];
        if (!out || !in || platform::media::FAILED(g.m_pGB->ConnectDirect(out, in))) {
            return fail(g, EngineStep::Join,
                        QStringLiteral("Cannot connect test Audio Source to WAV"));
        }
        s.AudioOutput = OutputPinNames[size_t(i)];
        return 1;
    }
    // Reached only when OutputPinCount is below zero.
    return 0;
}

} // namespace recorder
