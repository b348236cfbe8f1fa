#pragma once
// What one recording is made from, and what its build tells back.
//
// The request is a value made by whoever starts a recording: the settings as
// they stand at that moment, the screen the picture is taken from, the file
// to write and the few facts of the machine the plans choose by. The engine
// reads nothing else and writes no setting; the values a plan settles on (a
// rounded frame rate, the rectangle it records, the sound pin it found) come
// back in the outcome, and the caller decides what is kept.

#include "recorder/core/settings.h"

#include <QRect>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>

namespace recorder {

// What the capture-region parts know about the screen.
struct ScreenFacts {
    double WidthScale = 1.0; // display scale factors, device / logical pixels
    double HeightScale = 1.0;
    bool ScalingActive = false;      // the factors differ from 1
    std::uintptr_t PickedWindow = 0; // X11 window id of the picked window; 0 none
    QString PickedWindowTitle;
    QRect DesktopBounds;     // the whole desktop, device pixels
    QVector<QRect> Monitors; // monitor 1 first
};

struct RecordingRequest {
    Settings values;           // the settings record when the recording starts
    QString outputFile;        // the file the recording writes
    ScreenFacts screen;        // where the picture comes from
    QString dataFolder;        // where the Windows Media profile file is written
    int monitorCount = 1;      // monitors the settings know of
    bool waveInMode = false;   // the sound comes from the wave-in push source
    bool vistaOrLater = true;  // the newer sound system (loopback recording)
    int mixSampleRate = 0;     // Hz of the sound output's mix; 0 when not checked
    int dvdVideoBitrate = 0;   // kbit/s that keeps the set length on one DVD
    bool dvdActive = false;    // the DVD path (the format, or the DVD options)
    bool resizeActive = false; // the picture is scaled to resizeWidth x resizeHeight
    int resizeWidth = 0;
    int resizeHeight = 0;
    bool testRecording = false; // the whole-screen Windows Media test recording
    // Set while a stop is under way; the frame timing stops measuring. Owned
    // by the caller, read on the streaming thread. May be null.
    const std::atomic<bool>* stopRequest = nullptr;
};

// The step of a build or run that failed.
enum class EngineStep {
    None,
    Graph,        // the graph itself
    Format,       // the format and its values
    ScreenSource, // the screen source and its set-up
    AudioSource,  // the sound source, its pins, the sample rate
    Encoder,      // a video or audio encoder, a codec, the scaler
    Multiplexer,  // the multiplexer and its interleaving
    Writer,       // the file writer and its file
    Profile,      // the Windows Media profile
    Join,         // joining two filters
    Preview,      // the preview render
    Run,          // running the graph
    StillPicture, // the still-picture graph
};

// What failed: the step, the filter it concerns (its short name; may be
// empty) and the cause (a framework error name or a short reason; may be empty).
struct EngineError {
    EngineStep step = EngineStep::None;
    QString filter;
    QString cause;
};

// A question the build cannot answer for the user. The caller asks it and
// builds again with the answer in the request.
enum class EngineQuestion {
    None,
    // No sound source is named: search for one that records the speakers.
    SearchAudioSource,
    // No sound is set up: record the picture only?
    RecordVideoOnly,
};

// A text the user is shown, in order: notices of steps that went on without
// what they wanted, and the text of the failure that stopped the build.
struct EngineMessage {
    QString text;
    QString caption; // empty: the program's own caption
};

struct EngineOutcome {
    bool ok = false;
    EngineError error;                              // what failed when not ok
    EngineQuestion question = EngineQuestion::None; // not ok: asked first, then built again
    QVector<EngineMessage> messages;                // to show, in order
    bool showAudioHints = false;                    // after the messages: the sound set-up hints
    bool forgetAudioSource = false; // the named sound source cannot record: clear it
    // The settings as the build used them (rectangle, frame rate, video
    // set-up, sound pin, codec); the caller copies what it keeps.
    Settings values;
    // Derived for the encoders: whether the DVD and resize paths were taken
    // and the size the scaler writes.
    bool dvdActive = false;
    bool resizeActive = false;
    int resizeWidth = 0;
    int resizeHeight = 0;
};

} // namespace recorder
