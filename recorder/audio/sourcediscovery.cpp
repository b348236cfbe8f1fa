/*
 * Lists the audio capture sources and their inputs into the dialog's lists, binds the chosen one
 * as the shared current source, and keeps the source and input settings in step. listSources fills
 * the sources and then calls fillInputs, which rebinds the selected source and lists its input
 * pins. applySelectedInput then enables one input mixer on whichever source is bound.
 * searchSpeakerSource makes the same choice without the lists, taking the first source and its
 * speaker input. The category and pin listings fill shared name arrays and counts, which each step
 * reads right after filling them.
 */
#include "recorder/audio/sourcediscovery.h"

#include "platform/core/messagebox.h"
#include "platform/media/interfaces.h"
#include "recorder/audio/speakerinput.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"
#include "recorder/engine/filterids.h"
#include "recorder/engine/graphtoolkit.h"

#include <QStringList>

namespace recorder::audio {

using namespace platform::media;

namespace {

// The wanted capture format and buffering: 50 ms of it per buffer.
constexpr StreamFormat kWantedFormat{false, 0, 0, 0, 44100, 2, 16};
// 176400 bytes per second is 44100 Hz × 2 channels × 2 bytes. A twentieth of that, 8820 bytes, is
// 50 ms, so six buffers hold 300 ms.
constexpr long kWantedBuffers = 6;
constexpr long kWantedBufferBytes = 176400 / 20; // 8820

// The dialog builds its lists before anything is listed into them: lists
// that are not there now do not come by waiting.
bool listsAvailable(const AudioLists& lists) {
    if (lists.listsReady())
        return true;
    platform::messageBox(QStringLiteral("Cannot initiate audio setup"));
    return false;
}

// Replaces the shared source even when nothing is found, leaving it empty; the result tells
// whether a filter was bound.
bool bindSource(const QString& name) {
    currentAudioSource() = FindAudioInputFilterByCLSID(CLSID_AudioInputDeviceCategory, name);
    return bool(currentAudioSource());
}

// Copies the first count names of the shared array.
QStringList nameList(const NameList& names, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << names[size_t(i)];
    return list;
}

} // namespace

FilterPtr& currentAudioSource() {
    static FilterPtr source;
    return source;
}

// Works on the first output pin only. The buffer suggestion's result is not checked. The format
// read by GetFormat is replaced whole by the wanted 44.1 kHz stereo 16-bit format, and only
// SetFormat's status is returned. It returns E_FAIL when there is no source, output pin or stream
// config.
HRESULT setCaptureFormat() {
    HRESULT hr = E_FAIL;
    const FilterPtr& source = currentAudioSource();
    if (!source)
        return hr;
    std::vector<PinPtr> pins;
    hr = source->EnumPins(pins);
    if (FAILED(hr))
        return hr;
    PinPtr output;
    for (const PinPtr& pin : pins)
        if (pin->direction() == PinDirection::Output) {
            output = pin;
            break;
        }
    if (!output)
        return hr;
    const auto buffers = output->query<BufferNegotiation>();
    if (!buffers) {
        platform::messageBox(QStringLiteral("i=%1 IID_IAMBufferNegotiation FAILED").arg(0));
        return hr;
    }
    AllocatorProperties props;
    props.buffers = kWantedBuffers;
    props.bufferSize = kWantedBufferBytes;
    buffers->SuggestAllocatorProperties(props);
    const auto config = output->query<StreamConfig>();
    if (!config)
        return hr;
    StreamFormat format;
    config->GetFormat(format);
    format = kWantedFormat;
    return config->SetFormat(format);
}

int listSources(AudioLists& lists) {
    if (!listsAvailable(lists))
        return 0;
    const HRESULT hr = ListCategoryFilters(CLSID_AudioInputDeviceCategory);
    if (FAILED(hr) || CategoryFilterCount == 0) {
        platform::messageBox(QStringLiteral("Cannot find audio input source"));
        return 0;
    }
    // Listed again on every drop-down: start from an empty list.
    lists.clearSources();
    // Only names that bind are listed. Each bound source also gets the wanted format, and a
    // refusal is only logged. After the loop the shared source is the last one bound, until
    // fillInputs rebinds the selection.
    const QStringList names = nameList(CategoryFilterNames, CategoryFilterCount);
    QString first;
    for (const QString& name : names) {
        if (!bindSource(name))
            continue;
        lists.addSource(name);
        if (first.isEmpty())
            first = name;
        if (FAILED(setCaptureFormat()))
            AudioTestLogLine(QStringLiteral("Cannot setup the audio source sample rate to 44100"));
    }
    // The first bound name becomes the default source only when none is stored.
    Settings& s = settings();
    if (s.AudioSource.isEmpty())
        s.AudioSource = first;
    // The source is selected by prefix of the stored name; fillInputs then lists the inputs of
    // whatever was selected.
    lists.selectSourceStartingWith(s.AudioSource);
    return fillInputs(lists);
}

int fillInputs(AudioLists& lists) {
    if (!listsAvailable(lists))
        return 0;
    lists.clearInputs();
    const QString selected = lists.selectedSource();
    // With no selection, the inputs stay cleared and the call still succeeds. A source that no
    // longer binds also returns 1, with an empty but enabled input list.
    if (selected.isEmpty())
        return 1;
    lists.setInputsEnabled(true);
    if (!bindSource(selected))
        return 1;
    const FilterPtr source = currentAudioSource();
    HRESULT hr = EnumOutputPins(source, PinDirection::Output);
    if (FAILED(hr) || OutputPinCount == 0) {
        platform::messageBox(QStringLiteral("No outputs found for this source"));
        return 0;
    }
    Settings& s = settings();
    // The source is stored only once it has shown output pins.
    s.AudioSource = selected;
    hr = EnumInputPins(source, PinDirection::Input);
    if (FAILED(hr) || InputPinCount == 0) {
        platform::messageBox(QStringLiteral("No inputs found for this source"));
        // Missing inputs are reported but do not count as a failure, unlike missing outputs.
        return 1;
    }
    const QStringList inputs = nameList(InputPinNames, InputPinCount);
    for (const QString& input : inputs)
        lists.addInput(input);
    // A speaker input overrides the stored AudioInput. The stored name only guides the prefix
    // selection when there is no speaker input.
    const int match = speakerInputIndex(inputs);
    if (match >= 0) {
        s.AudioInput = inputs[match];
        lists.selectInput(match);
    } else {
        lists.selectInputStartingWith(s.AudioInput);
    }
    return 1;
}

// Enables the mixer of the selected row's pin and disables the rest, pairing list rows with the
// source's input pins in enumeration order, up to the shorter of the two. Pins without a mixer are
// skipped. The result is the last put_Enable status, or S_OK when there is no source.
HRESULT applySelectedInput(AudioLists& lists) {
    HRESULT hr = S_OK;
    const FilterPtr source = currentAudioSource();
    if (!source)
        return hr;
    std::vector<PinPtr> pins;
    hr = source->EnumPins(pins);
    if (FAILED(hr))
        return hr;
    std::vector<PinPtr> inputs;
    for (const PinPtr& pin : pins)
        if (pin->direction() == PinDirection::Input)
            inputs.push_back(pin);
    const int selected = lists.selectedInput();
    SettingsStore& store = settingsStore();
    for (int i = 0; i < lists.inputCount() && i < int(inputs.size()); ++i) {
        const auto mixer = inputs[size_t(i)]->query<AudioInputMixer>();
        if (!mixer)
            continue;
        hr = mixer->put_Enable(i == selected);
        if (i != selected)
            continue;
        // The choice is saved, except on Vista-or-later systems with Spekto set.
        store.record.AudioInput = lists.inputText(i);
        if (!(facts().IsVistaOrLater && store.record.Spekto))
            store.saveSettings();
    }
    return hr;
}

// Returns 1 whenever the lists exist; a source that will not take the format only draws a message.
int checkSelectedSource(AudioLists& lists) {
    if (!listsAvailable(lists))
        return 0;
    const QString selected = lists.selectedSource();
    if (!selected.isEmpty()) {
        lists.setInputsEnabled(true);
        bindSource(selected);
        if (FAILED(setCaptureFormat()))
            platform::messageBox(QStringLiteral(
                "Selected audio recording source is currently disabled in your computer. To "
                "enable this source see Troubleshoot."));
    }
    return 1;
}

// Unlike listSources, this needs no lists, and it returns 0 at any missing step.
int searchSpeakerSource() {
    const HRESULT listed = ListCategoryFilters(CLSID_AudioInputDeviceCategory);
    if (FAILED(listed) || CategoryFilterCount == 0) {
        platform::messageBox(QStringLiteral(
            "Cannot find any audio source!\n\nMake sure your audio recording sources are enabled. "
            "See audio troubleshoot in Settings."));
        return 0;
    }
    const QStringList sources = nameList(CategoryFilterNames, CategoryFilterCount);
    // Shows one message per source found; for example, two sources give two boxes, numbered 0 and
    // 1, before the first is chosen.
    for (int i = 0; i < sources.size(); ++i)
        platform::messageBox(
            QStringLiteral("\r\nFOUND Audio Source No.%1 - %2").arg(i).arg(sources[i]));
    Settings& s = settings();
    // The first source is taken, whatever was stored before.
    s.AudioSource = sources.first();
    if (!bindSource(s.AudioSource)) {
        platform::messageBox(QStringLiteral("Cannot find an audio filter (name not recognized)."));
        return 0;
    }
    const FilterPtr source = currentAudioSource();
    HRESULT hr = EnumOutputPins(source, PinDirection::Output);
    if (FAILED(hr) || OutputPinCount == 0) {
        platform::messageBox(QStringLiteral("No outputs found for this source"));
        return 0;
    }
    // Settings are changed but nothing is saved here; the mix-format check saves after this
    // succeeds.
    s.AudioOutput = OutputPinNames[0];
    hr = EnumInputPins(source, PinDirection::Input);
    if (FAILED(hr) || InputPinCount == 0) {
        platform::messageBox(QStringLiteral("No inputs found for this source"));
        return 0;
    }
    AudioTestLogLine(QStringLiteral("nInpPin=%1").arg(InputPinCount));
    const QStringList inputs = nameList(InputPinNames, InputPinCount);
    const int match = speakerInputIndex(inputs);
    // The speaker input whenever there is one: a name left from another
    // source must not win over it.
    s.AudioInput = match >= 0 ? inputs[match] : inputs.first();
    // The message tells a speaker match apart from a fallback to the first input.
    platform::messageBox(
        (match >= 0 ? QStringLiteral("Audio source selected: %1/%2\n\nClick OK to continue "
                                     "recording.")
                    : QStringLiteral("Audio source selected: %1/%2\n\nIt may be necessary to "
                                     "test this audio source in Audio Setup."))
            .arg(s.AudioSource, s.AudioInput));
    return 1;
}

} // namespace recorder::audio
