#include "recorder/engine/capturesources.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "platform/media/categories.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/recordingengine.h"

#include <cmath>

namespace recorder {

using platform::media::CLSID_AudioInputDeviceCategory;
using platform::media::CLSID_LegacyAmFilterCategory;
using platform::media::FilterRegistry;
using platform::media::Variant;
using platform::media::VarType;

namespace {

bool nearly(float value, double target) {
    return std::fabs(double(value) - target) < 0.001;
}

// Creates a source of a class into `slot`, sets it up, then puts a fresh
// instance (set up the same way) into the graph under `name`. Each failure
// shows its message; 1 when the source is in the graph.
struct SourceMessages {
    const char* cannotCreate;
    const char* cannotSetUp;
    const char* before;    // shown first when adding fails; may be null
    const char* cannotAdd; // with the error name
};
int createSetUpAndAdd(RecordingEngine& g, const platform::media::Guid& clsid, FilterPtr& slot,
                      const QString& name, int (*setUp)(RecordingEngine&),
                      const SourceMessages& messages) {
    slot = FilterRegistry::instance().createByClass(clsid);
    if (!slot) {
        platform::messageBox(QLatin1String(messages.cannotCreate));
        return 0;
    }
    if (!setUp(g)) {
        platform::messageBox(QLatin1String(messages.cannotSetUp));
        return 0;
    }
    if (g.m_pGB)
        g.m_pGB->RemoveFilter(slot);
    slot = FilterRegistry::instance().createByClass(clsid);
    const HRESULT status =
        slot && g.m_pGB ? g.m_pGB->AddFilter(slot, name) : platform::media::E_FAIL;
    if (!slot || platform::media::FAILED(status)) {
        if (messages.before)
            platform::messageBox(QLatin1String(messages.before));
        platform::messageBox(QLatin1String(messages.cannotAdd).arg(AddFilterErrorName(status)));
        return 0;
    }
    // The set-up does not travel between instances here: the new one gets it too.
    setUp(g);
    return 1;
}

} // namespace

void roundVideoFrameRate() {
    float& rate = settings().FrameRate;
    if (nearly(rate, 29.97))
        rate = 30.0f;
    else if (nearly(rate, 23.97))
        rate = 24.0f;
}

int CreateBackgroundScreenSource(RecordingEngine& g) {
    return createSetUpAndAdd(g, platform::media::CLSID_BackgroundScreenSource, g.ScreenSourceFilter,
                             QStringLiteral("ScrCap BCK"), ConfigureBackgroundScreenSource,
                             {"Cannot create screen capture filter",
                              "Cannot communicate with screen capture filter",
                              "Cannot add screen capture filter", "Cannot add video filter (%1)"});
}

int ConfigureBackgroundScreenSource(RecordingEngine& g) {
    const auto setup = g.ScreenSourceFilter
                           ? g.ScreenSourceFilter->query<platform::media::BackgroundScreenSetup>()
                           : nullptr;
    if (!setup)
        return 0;
    const Settings& s = settings();
    const ScreenFacts& region = g.Screen;
    if (region.PickedWindow && g.Hooks.focusWindow)
        g.Hooks.focusWindow(region.PickedWindow);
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

int ConfigureScreenDevice(RecordingEngine& g) {
    const auto config = g.ScreenSourceFilter
                            ? g.ScreenSourceFilter->query<platform::media::ScreenCaptureConfig>()
                            : nullptr;
    if (!config)
        return 0;
    const Settings& s = settings();
    config->SetRegion(s.xTop, s.yTop, s.xBottom, s.yBottom);
    roundVideoFrameRate();
    config->SetFrameRate(int(settings().FrameRate));
    return 1;
}

FilterPtr addAudioInput(RecordingEngine& g, const QString& name) {
    return AddFilterByName(g.m_pGB.get(), CLSID_AudioInputDeviceCategory, name);
}

int AddAudioSource(RecordingEngine& g) {
    SettingsStore& store = settingsStore();
    Settings& s = store.record;
    const StartupFacts& f = facts();
    if (store.WaveInMode) {
        g.AudioSourceFilter = AddFilterByName(g.m_pGB.get(), CLSID_LegacyAmFilterCategory,
                                              QStringLiteral("PushSource Audio Orv"));
        s.AudioOutput = QStringLiteral("Out");
    } else if ((f.IsVistaOrLater && s.Spekto == 0) || (!f.IsVistaOrLater && s.AudioGopher == 0)) {
        g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
        if (!g.AudioSourceFilter) {
            if (!PromptForAudioSource(g))
                return 0;
            g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
        }
    } else if (f.IsVistaOrLater && s.Spekto == 1) {
        if (!CreateLoopbackAudioSource(g))
            return 0;
        s.AudioOutput = QStringLiteral("Out");
    }
    return 1;
}

int CreateLoopbackAudioSource(RecordingEngine& g) {
    return createSetUpAndAdd(g, platform::media::CLSID_LoopbackAudioSource, g.AudioSourceFilter,
                             QStringLiteral("VarAru5 Filter"), ConfigureLoopbackAudioSource,
                             {"Cannot create VarAru5 audio filter (1)",
                              "Cannot setup audio capture filter", nullptr,
                              "Cannot add audio filter (%1)"});
}

int ConfigureLoopbackAudioSource(RecordingEngine& g) {
    const FilterPtr& source = g.AudioSourceFilter;
    const auto setup = source ? source->query<platform::media::LoopbackAudioSetup>() : nullptr;
    if (!setup)
        return 0;
    return platform::media::SUCCEEDED(setup->Setup(1, settings().Protocol)) ? 1 : 0;
}

int PromptForAudioSource(RecordingEngine& g) {
    if (settings().AudioSource.isEmpty()) {
        platform::messageBox(
            QStringLiteral("Audio recording is not setup. Click OK to search for an "
                           "audio source that can record speaker sound."));
        if (g.Hooks.searchAudioSource && g.Hooks.searchAudioSource())
            return 1;
        platform::messageBox(
            QStringLiteral("Could not setup audio recording. You can disable audio "
                           "recording in Settings. See Audio Troubleshooting under Help."));
        return 0;
    }
    platform::messageBox(
        QStringLiteral("Audio recording problem.... See Audio Troubleshooting under Help."));
    return 0;
}

void ReportAudioConnectFailure() {
    SettingsStore& store = settingsStore();
    if (facts().IsVistaOrLater && store.record.Spekto == 1) {
        platform::messageBox(QStringLiteral(
            "Cannot setup audio recording. Possible reasons: \n\nyour audio system settings are "
            "not "
            "accepted \nall audio sources are disabled \nthe \"Auto Detect\" option is not enabled "
            "in Settings \n\nSee Audio Troubleshooting under Help."));
        return;
    }
    platform::messageBox(
        QStringLiteral("Cannot record audio. Make sure your audio system is NOT setup "
                       "on surround or quadraphonic sound. See Audio Troubleshooting "
                       "under Help."));
    store.record.AudioSource.clear();
    store.record.AudioOutput.clear();
    store.record.AudioInput.clear();
    store.saveSettings();
}

int applyParameters(const FilterPtr& filter, const ParameterList& list) {
    const auto set = filter ? filter->query<platform::media::ParameterSet>() : nullptr;
    if (!set)
        return 0;
    for (const ParameterValue& p : list) {
        const platform::media::Guid id = platform::media::Guid::parse(p.id);
        Variant value;
        set->GetValue(id, value);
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
        if (platform::media::FAILED(set->SetValue(id, value)))
            return 0;
    }
    return platform::media::SUCCEEDED(set->CommitChanges()) ? 1 : 0;
}

int ConfigureMpegSink(RecordingEngine& g) {
    return applyParameters(g.SinkFilter, mpegSinkParameters());
}

int ConfigureMpegMux(RecordingEngine& g) {
    return applyParameters(g.MultiplexerFilter, mpegMuxParameters());
}

int ConfigureScaler(RecordingEngine& g) {
    return applyParameters(g.ScalerFilter, scalerParameters());
}

int ConfigureMpeg2VideoEncoder(RecordingEngine& g) {
    return applyParameters(g.VideoEncoderFilter, mpeg2VideoEncoderParameters());
}

int ConfigureMpegAudioEncoder(RecordingEngine& g) {
    const FilterPtr& encoder = g.AudioEncoderFilter;
    const ParameterList list = mpegAudioEncoderParameters();
    if (list.isEmpty()) {
        // The encoder keeps its own rate; the set is still committed.
        const auto set = encoder ? encoder->query<platform::media::ParameterSet>() : nullptr;
        return set && platform::media::SUCCEEDED(set->CommitChanges()) ? 1 : 0;
    }
    return applyParameters(encoder, list);
}

void ShowAudioHints(RecordingEngine& g) {
    if (platform::findWindow(QStringLiteral("Pellora Video - Hints")))
        return;
    if (g.Hooks.showDetails)
        g.Hooks.showDetails(QString::fromLatin1(kAudioHintsText));
}

int BuildAudioTestGraph(RecordingEngine& g) {
    Settings& s = settings();
    if (!g.m_pGB) {
        platform::messageBox(QStringLiteral("Cannot query FilterGraph"));
        return 0;
    }
    g.AudioSourceFilter = addAudioInput(g, s.AudioSource);
    if (!g.AudioSourceFilter) {
        platform::messageBox(QStringLiteral("Cannot install audio %1 filter").arg(s.AudioSource));
        return 0;
    }
    g.WavDestFilter =
        AddFilterByName(g.m_pGB.get(), CLSID_LegacyAmFilterCategory, QStringLiteral("WAV Dest"));
    if (!g.WavDestFilter) {
        platform::messageBox(
            QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("WAV Dest")));
        return 0;
    }
    const platform::media::PinPtr in =
        GetPin(g.WavDestFilter, platform::media::PinDirection::Input, QStringLiteral("In"));
    if (platform::media::FAILED(DumpFilterPins(g.AudioSourceFilter))) {
        platform::messageBox(
            QStringLiteral("Cannot find audio source pins (%1)").arg(s.AudioSource));
        return 0;
    }
    if (OutputPinCount == 0) {
        platform::messageBox(
            QStringLiteral("Cannot find output audio source pins (%1)").arg(s.AudioSource));
        return 0;
    }
    for (int i = 0; i < OutputPinCount; ++i) {
        const platform::media::PinPtr out = GetPin(
            g.AudioSourceFilter, platform::media::PinDirection::Output, OutputPinNames[size_t(i)]);
        s.AudioOutput = OutputPinNames[0];
        if (!out || !in || platform::media::FAILED(g.m_pGB->ConnectDirect(out, in))) {
            platform::messageBox(QStringLiteral("Cannot connect test Audio Source to WAV"));
            return 0;
        }
        s.AudioOutput = OutputPinNames[size_t(i)];
        return settingsStore().saveSettings();
    }
    return 0;
}

} // namespace recorder
