#pragma once
// Finding the sound sources that can record the speakers: listing them and
// their input lines into the audio test dialog's two lists, asking a source
// for 44.1 kHz stereo 16-bit in 50 ms buffers, switching the chosen line on,
// and, when a recording must start without a usable source, picking one by
// itself. Results go to the settings AudioSource, AudioInput, AudioOutput.
// User-interface thread only (the graph toolkit's name lists are shared).

#include "platform/media/filter.h"
#include "platform/media/hresult.h"

#include <QString>

namespace recorder::audio {

// The dialog's source list and input list, as the discovery sees them.
class AudioLists {
public:
    virtual ~AudioLists() = default;
    // Both lists exist (the dialog is built).
    virtual bool listsReady() const = 0;

    virtual void clearSources() = 0;
    virtual void addSource(const QString& name) = 0;
    // Selects the first entry that starts with `prefix`; false when none does.
    virtual bool selectSourceStartingWith(const QString& prefix) = 0;
    // The selected source's name; empty when none is selected.
    virtual QString selectedSource() const = 0;

    virtual void clearInputs() = 0;
    virtual void setInputsEnabled(bool enabled) = 0;
    virtual void addInput(const QString& name) = 0;
    virtual int inputCount() const = 0;
    virtual QString inputText(int index) const = 0;
    // -1 when none is selected.
    virtual int selectedInput() const = 0;
    virtual void selectInput(int index) = 0;
    virtual bool selectInputStartingWith(const QString& prefix) = 0;
};

// The source bound last (each bind releases the one before).
platform::media::FilterPtr& currentAudioSource();

// Lists every source into the dialog; 1, or 0 after its message.
int listSources(AudioLists& lists);
// Fills the inputs of the selected source and picks the speaker input; 1, or
// 0 after its message.
int fillInputs(AudioLists& lists);
// Switches the selected input on and the others off, and stores its name.
platform::media::HRESULT applySelectedInput(AudioLists& lists);
// 44.1 kHz stereo 16-bit with 50 ms buffers on the current source.
platform::media::HRESULT setCaptureFormat();
// Binds the selected source and sets its format (a refusal is reported);
// 0 when the dialog is not ready.
int checkSelectedSource(AudioLists& lists);

// Picks the first source and its speaker input by itself, reporting each
// step; 1 when a source was stored, 0 after its message.
int searchSpeakerSource();

} // namespace recorder::audio
