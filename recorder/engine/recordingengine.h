#pragma once
// The recording engine: builds the graph of one recording from a request,
// runs, pauses and stops it, takes still pictures, and builds the short
// graph of the audio test. It shows no window of its own and reads no
// setting: every build and run says what happened in an `EngineOutcome`
// (its messages, the failed step, a question for the user), and the values
// a build settled on come back for the caller to keep or not. One owner
// (the recording control, or a tool that records); main thread only.

#include "recorder/engine/enginehost.h"
#include "recorder/engine/frametiming.h"
#include "recorder/engine/recordingrequest.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

typedef struct _GstElement GstElement;

namespace recorder {

struct EngineState;

// The monotonic clock, in milliseconds from an arbitrary point.
qint64 steadyNowMs();

// Where the still picture is written and what it shows.
struct StillRequest {
    QRect area;         // screen rectangle; empty: the whole screen
    QString folder;     // the picture is written there as "Still <date time>.bmp"
    bool recordingRuns; // a recording runs: the picture's window shows beside it
    bool fullScreen;    // the recording takes the whole screen (no window then)
    QRect desktop;      // the whole desktop
};

class RecordingEngine {
public:
    explicit RecordingEngine(EngineHost& host = windowlessEngineHost());
    ~RecordingEngine();
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    // Makes the two graphs (recordings and still pictures); false when the
    // media framework cannot make them.
    bool createGraphs();

    // Gets the screen ready for a recording with the pointer drawn in or not,
    // then calls `ready` from the event loop with a hold to keep until the
    // graph is built: a desktop that shares its screen only when its user
    // says so asks here, while the program's windows go on answering.
    // Elsewhere `ready` is called at once.
    void prepareScreen(bool pointer, std::function<void(std::shared_ptr<void> hold)> ready);

    // Builds the graph of `request`, ready to run. Not ok: the graph is
    // left to `reset`; a question asks to build again with its answer.
    EngineOutcome build(const RecordingRequest& request);
    // Runs the built graph (also after a pause). Not ok: "Cannot setup
    // recording graph".
    EngineOutcome run();
    void pause();
    // Stops at once: the file ends with the picture captured at the moment of
    // the call (or at an earlier time limit), and is complete on return.
    void stop();
    // The running recording ends `seconds` after its first moment, whenever
    // it is stopped: a time limit the file keeps to the frame.
    void limit(qint64 seconds);
    // Closes the preview dialog of the recording that ends.
    void closePreview();
    // Takes the recording's filters out and makes a fresh graph.
    void reset();

    // The still picture: one picture of `still.area` written into its folder.
    EngineOutcome takeStillPicture(const StillRequest& still);

    // The audio test: the named source joined to a WAV writer. On success
    // the outcome's `values.AudioOutput` names the source's output pin used.
    EngineOutcome buildAudioTest(const QString& audioSource);
    // Runs or stops the built audio test graph; false (with the framework's
    // reason in `lastError`) when it does not run.
    bool runAudioTest();
    void stopAudioTest();
    // Lets the main graph go with everything in it (the audio test's end).
    void releaseGraph();

    // What the engine knows of the running recording.
    bool hasGraph() const;
    bool built() const; // a graph with a control (a recording may run)
    const FrameTimingStats& timing() const;
    qint64 runningSinceMs() const; // steadyNowMs() when the graph last started running
    qint64 startTime() const;      // ms since the epoch when the recording started running
    std::uintptr_t previewDialog() const;
    QString lastError() const;      // the framework's last error text
    QString failureText() const;    // what stopped the last recording by itself; empty when none
    bool stopped() const;           // no graph runs or pauses
    bool timesFrames() const;       // the graph has the frame-timing grabber
    bool measuringFrames() const;   // the frame timing is attached to a running graph
    const void* stillGraph() const; // identity of the still-picture graph (a new one per picture)
    GstElement* pipeline() const;   // the main graph's pipeline, for measurements

private:
    std::unique_ptr<EngineState> d;
};

} // namespace recorder
