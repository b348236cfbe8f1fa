#pragma once
// A filter graph: a GstPipeline holding filters under names, joined pin to
// pin, with media control (Run, Pause, Stop) and a video window.
//
// Run is PLAYING, Pause is PAUSED (the recorded timeline has no gap: running
// time does not advance while paused). Stop first ends every source's stream
// at the moment of the call (see StreamCut: the first picture captured at or
// after it is the last one kept; a paused graph keeps nothing after its
// pause; an earlier cut, such as a time limit already passed, stays), then
// sends end-of-stream from every source, waits (bounded) until it reached
// every sink, and goes to NULL, so every file is complete when Stop returns
// and holds nothing captured after the request. The pipeline runs on the
// monotonic system clock. Main thread only.

#include "platform/media/filter.h"
#include "platform/media/gstref.h"
#include "platform/media/hresult.h"
#include "platform/media/streamcut.h"
#include "platform/media/videowindow.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace platform::media {

class GraphBus;

enum class GraphState { Stopped = 0, Paused = 1, Running = 2 };

class FilterGraph {
public:
    FilterGraph();
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Filters. A name already in use gets " 0001", " 0002" ... appended
    // (VFW_S_DUPLICATE_NAME); a filter already in a graph is refused with
    // VFW_E_DUPLICATE_NAME; a filter may refuse to join (its status).
    HRESULT AddFilter(const FilterPtr& filter, const QString& name);
    HRESULT RemoveFilter(const FilterPtr& filter);
    HRESULT EnumFilters(std::vector<FilterPtr>& filters) const;
    HRESULT FindFilterByName(const QString& name, FilterPtr& filter) const;

    // Joins an output pin to an input pin as they are.
    HRESULT ConnectDirect(const PinPtr& out, const PinPtr& in);
    // Joins them, putting a format converter between them when needed.
    HRESULT Connect(const PinPtr& out, const PinPtr& in);
    // Sends an output pin to a renderer: one already in the graph with a free
    // input, otherwise a new "Video Renderer".
    HRESULT Render(const PinPtr& out);
    HRESULT Disconnect(const PinPtr& pin);

    // Media control. Run fails (VFW_E_TIMEOUT) when the graph is still not
    // running after its bounded wait, and then nothing runs. Stop answers
    // S_FALSE when it gave up waiting for the streams to end, and the graph
    // is stopped all the same.
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    GraphState GetState() const { return state_; }

    // The running streams end `duration` after the first moment they
    // recorded (a time limit), whenever the graph is stopped.
    void endStreamsAfter(GstClockTime duration);
    // The graph's running time now; while paused, the time of the pause;
    // GST_CLOCK_TIME_NONE when stopped.
    GstClockTime runningTime() const;

    VideoWindow& videoWindow() { return window_; }
    // A name for diagnostics (the recorder names its main graph).
    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }
    GstElement* pipeline() const { return pipeline_.get(); }

    // The last error the pipeline reported (empty when none since Run).
    QString lastError() const;
    // Errors while running are handed to `handler` on `context`'s thread.
    void setErrorHandler(QObject* context, std::function<void(const QString&)> handler);

    // Longest wait for end-of-stream in Stop.
    void setStopTimeout(int ms) { stopTimeoutMs_ = ms; }
    // While Run, Pause and Stop wait (within their bounds), the calling
    // thread's events are handled, when it is the program's main thread. A
    // media-control call made from such an event is refused
    // (VFW_E_WRONG_STATE). Off by default.
    void setPumpEvents(bool pump) { pumpEvents_ = pump; }
    // A state change is under way (Run, Pause or Stop is waiting).
    bool changing() const { return changing_; }

private:
    bool contains(const FilterPtr& filter) const;
    void prepareToLeaveStopped();
    void applyWindow();
    void onWindowRequest(GstElement* sink);
    HRESULT waitForState(GstState target);
    bool waitForStreamsToEnd(bool afterFailure);
    void endStreamsNow();
    void pumpSlice() const;
    struct ChangeGuard {
        explicit ChangeGuard(bool& flag) : flag_(flag) { flag_ = true; }
        ~ChangeGuard() { flag_ = false; }
        bool& flag_;
    };
    HRESULT connectThrough(const PinPtr& out, const PinPtr& in, const QString& converterName);

    ElementRef pipeline_;
    std::unique_ptr<GraphBus> bus_;
    std::vector<FilterPtr> filters_;
    std::vector<FilterPtr> idle_; // filters with no joined pin, kept out of the stream
    VideoWindow window_;
    StreamCut cut_;
    GraphState state_ = GraphState::Stopped;
    int stopTimeoutMs_ = 10000;
    QString name_;
    bool pumpEvents_ = false;
    bool changing_ = false;
};

using FilterGraphPtr = std::shared_ptr<FilterGraph>;

} // namespace platform::media
