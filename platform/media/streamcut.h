#pragma once
// Where the recorded streams end. Every source of a pipeline gets a probe on
// its output; once a cut is set, each source keeps its buffers up to one
// running time, sends end-of-stream after the last and drops the rest, so
// every stream of a file ends at the same moment whatever the graph does
// afterwards (a stop that takes its time, a limit noticed a little late).
//
//   Before:  only buffers that start before the cut are kept (a time limit:
//            the file is as long as the limit);
//   Through: the first buffer at or after the cut is the last one kept (a
//            stop request: the file holds the moment of the request).
//
// Buffer times are running times, as live sources stamp them at capture.
// Set from any thread; the probes run on the streaming threads.

#include <gst/gst.h>

#include <memory>
#include <vector>

namespace platform::media {

enum class CutEdge { Before, Through };

class StreamCut {
public:
    StreamCut();
    ~StreamCut();
    StreamCut(const StreamCut&) = delete;
    StreamCut& operator=(const StreamCut&) = delete;

    // Puts the probes on every source inside `pipeline` (again: the old ones
    // go first). No cut is set.
    void attach(GstElement* pipeline);
    // Takes the probes off.
    void detach();

    void cutAt(GstClockTime at, CutEdge edge);
    // A cut `duration` after the first buffer any source gives (a time
    // limit that counts from the first moment recorded).
    void cutAfterFirst(GstClockTime duration, CutEdge edge);
    void clear();
    // The cut in force, as a running time; GST_CLOCK_TIME_NONE when there is
    // none, or when it counts from a first buffer not seen yet.
    GstClockTime cut() const;
    // Every source has reached the cut: with `Through`, each has passed its
    // last buffer on; with `Before`, each has seen a buffer past it. True
    // when there is no source.
    bool reached() const;
    int sources() const;

    struct State;

private:
    void set(GstClockTime at, CutEdge edge, bool fromFirst);
    std::shared_ptr<State> state_;
    struct Probe {
        GstPad* pad = nullptr;
        gulong id = 0;
    };
    std::vector<Probe> probes_;
};

// What a source's probe does with a buffer that starts at `pts`, given the
// cut and whether the source already passed its last buffer. Plain logic,
// for the probes and their tests.
enum class CutVerdict { Keep, KeepAsLast, Drop };
CutVerdict judgeBuffer(GstClockTime pts, GstClockTime cut, CutEdge edge, bool passedLast);

} // namespace platform::media
