/*
 * Runs a pipeline of filters through the Stopped, Paused and Running states and keeps the pin
 * links between them. Filters join only while stopped, under a name unique in the graph that also
 * becomes the bin's name; Connect links pins directly and, when that fails for lack of a common
 * format, retries through a registry converter chosen by whether the output carries video or
 * audio. Leaving Stopped runs each filter's before-run hooks, prepares renderers, locks filters
 * with no joined pin out of state changes and attaches the cut watcher. Stop cuts the streams at
 * the current running time, sends end-of-stream and waits for the files to end before going to
 * NULL. Waits poll in short slices, pumping Qt events between them on the main thread, and
 * changing_ turns away a state call made from inside such a wait.
 */
#include "platform/media/filtergraph.h"

#include "platform/media/categories.h"
#include "platform/media/filterregistry.h"
#include "platform/media/graphbus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace platform::media {

namespace {

// Total time waitForState keeps polling, and the length of its single wait when events are not
// pumped.
constexpr int kStateWaitMs = 5000;
// After an error the stop wait is capped at this, or at stopTimeoutMs_ when that is smaller.
constexpr int kFailedStopWaitMs = 3000;
// Length of each poll and each event-pumping slice while events are pumped.
constexpr int kPumpSliceMs = 20;
// Longest wait for every source's first picture at or after a stop request:
// one frame at the lowest rate, and then some.
constexpr int kCutWaitMs = 300;

// A filter for which this is false is kept idle when the graph leaves Stopped.
bool hasJoinedPin(const FilterPtr& f) {
    std::vector<PinPtr> pins;
    f->EnumPins(pins);
    return std::any_of(pins.begin(), pins.end(), [](const PinPtr& p) { return p->isConnected(); });
}

// "video" or "audio" from what an output pin can carry; empty when unknown.
QString mediaKind(const PinPtr& out) {
    // Realises the pin to read its caps and leaves it realised; Render undoes that when the pin
    // was not realised before.
    if (!out->realise())
        return {};
    CapsRef caps = out->currentCaps();
    // Empty or ANY caps say nothing about the media. Only the first structure's name counts, so
    // "video/x-raw" gives "video".
    if (!caps || gst_caps_is_empty(caps.get()) || gst_caps_is_any(caps.get()))
        return {};
    const QString name =
        QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)));
    if (name.startsWith(QLatin1String("video/")))
        return QStringLiteral("video");
    if (name.startsWith(QLatin1String("audio/")))
        return QStringLiteral("audio");
    return {};
}

// GStreamer starts with the registry, before the first graph.
ElementRef newPipeline() {
    FilterRegistry::instance();
    return ElementRef::adopt(gst_pipeline_new(nullptr));
}

} // namespace

// window_ is given a callback that pushes the window state to the renderers through applyWindow.
FilterGraph::FilterGraph() : pipeline_(newPipeline()), window_([this] { applyWindow(); }) {
    // The monotonic system clock: a capture device's own clock can jump
    // when the graph resumes from pause.
    GstRef<GstClock> clock = GstRef<GstClock>::adopt(GST_CLOCK(
        g_object_new(GST_TYPE_SYSTEM_CLOCK, "clock-type", GST_CLOCK_TYPE_MONOTONIC, nullptr)));
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_.get()), clock.get());
    // The bus watches the pipeline and passes window requests from sinks to onWindowRequest.
    bus_ = std::make_unique<GraphBus>(pipeline_.get(),
                                      [this](GstElement* sink) { onWindowRequest(sink); });
}

FilterGraph::~FilterGraph() {
    // The pipeline goes to NULL first; idle filters are then unlocked and each filter is removed
    // from the back, and the bus goes last, after every removal.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    for (auto& f : idle_)
        gst_element_set_locked_state(f->bin(), FALSE);
    idle_.clear();
    while (!filters_.empty())
        RemoveFilter(filters_.back());
    bus_.reset();
}

bool FilterGraph::contains(const FilterPtr& filter) const {
    return std::find(filters_.begin(), filters_.end(), filter) != filters_.end();
}

HRESULT FilterGraph::AddFilter(const FilterPtr& filter, const QString& name) {
    if (!filter)
        return E_POINTER;
    // A filter already in any graph, this one or another, is turned away with
    // VFW_E_DUPLICATE_NAME.
    if (filter->graph())
        return VFW_E_DUPLICATE_NAME;
    if (state_ != GraphState::Stopped)
        return VFW_E_WRONG_STATE;
    QString unique = name.isEmpty() ? filter->friendlyName() : name;
    HRESULT result = S_OK;
    FilterPtr clash;
    // On a clash a four-digit number is appended: with "Tee" taken the filter becomes "Tee 0001",
    // then "Tee 0002", and the result is VFW_S_DUPLICATE_NAME; past 9999 the add fails.
    for (int n = 1; SUCCEEDED(FindFilterByName(unique, clash)); ++n) {
        if (n > 9999)
            return VFW_E_DUPLICATE_NAME;
        unique = QStringLiteral("%1 %2").arg(name).arg(n, 4, 10, QLatin1Char('0'));
        result = VFW_S_DUPLICATE_NAME;
    }
    const HRESULT joined = filter->JoinFilterGraph(this, unique);
    // The filter may refuse to join; nothing in the graph has changed at this point.
    if (FAILED(joined))
        return joined;
    gst_object_set_name(GST_OBJECT(filter->bin()), unique.toUtf8().constData());
    // If the pipeline refuses the bin, the join is undone so the filter is left outside any graph.
    if (!gst_bin_add(GST_BIN(pipeline_.get()), filter->bin())) {
        filter->JoinFilterGraph(nullptr, QString());
        return E_FAIL;
    }
    filters_.push_back(filter);
    return result;
}

HRESULT FilterGraph::RemoveFilter(const FilterPtr& filterRef) {
    const FilterPtr filter = filterRef; // the reference may point into filters_
    if (!filter)
        return E_POINTER;
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it == filters_.end())
        return VFW_E_NOT_IN_GRAPH;
    // Every pin is disconnected first, so peers in other filters lose their links and give back
    // their request pads.
    std::vector<PinPtr> pins;
    filter->EnumPins(pins);
    for (auto& p : pins)
        Disconnect(p);
    GstElement* bin = filter->bin();
    // The filter leaves unlocked, at NULL and off the idle list, so that it carries no state from
    // this graph when added to another.
    gst_element_set_locked_state(bin, FALSE);
    gst_element_set_state(bin, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(pipeline_.get()), bin);
    std::erase(idle_, filter);
    filters_.erase(it);
    // Told last, so the filter keeps its graph name until it is out of every list.
    filter->JoinFilterGraph(nullptr, QString());
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(std::vector<FilterPtr>& filters) const {
    filters = filters_;
    return S_OK;
}

HRESULT FilterGraph::FindFilterByName(const QString& name, FilterPtr& filter) const {
    for (const auto& f : filters_)
        if (f->graphName() == name) {
            filter = f;
            return S_OK;
        }
    filter.reset();
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(const PinPtr& out, const PinPtr& in) {
    if (!out || !in)
        return E_POINTER;
    if (out->direction() != PinDirection::Output || in->direction() != PinDirection::Input)
        return E_INVALIDARG;
    FilterPtr from = out->filter(), to = in->filter();
    if (!from || !to || !contains(from) || !contains(to))
        return VFW_E_NOT_IN_GRAPH;
    // Only unlinked pins can be joined, and only while stopped; realising is tried after every
    // other check.
    if (out->isConnected() || in->isConnected())
        return VFW_E_ALREADY_CONNECTED;
    if (state_ != GraphState::Stopped)
        return VFW_E_WRONG_STATE;
    // Noted so that a failed realise gives back only what this call realised.
    const bool outWasReal = out->realised(), inWasReal = in->realised();
    if (!out->realise() || !in->realise()) {
        if (!outWasReal)
            out->unrealise();
        if (!inWasReal)
            in->unrealise();
        return VFW_E_NO_ACCEPTABLE_TYPES;
    }
    if (gst_pad_link(out->pad(), in->pad()) != GST_PAD_LINK_OK) {
        // Give back request pads so that an unused input holds up nothing.
        out->unrealise();
        in->unrealise();
        return VFW_E_NO_ACCEPTABLE_TYPES;
    }
    // Both sides record the peer, so Disconnect can start from either pin.
    out->peer_ = in;
    in->peer_ = out;
    return S_OK;
}

HRESULT FilterGraph::Disconnect(const PinPtr& pin) {
    if (!pin)
        return E_POINTER;
    PinPtr peer = pin->connectedTo();
    if (!peer)
        return S_FALSE;
    // Sorted by direction because gst_pad_unlink takes the source pad first.
    const PinPtr& out = pin->direction() == PinDirection::Output ? pin : peer;
    const PinPtr& in = pin->direction() == PinDirection::Output ? peer : pin;
    gst_pad_unlink(out->pad(), in->pad());
    // Unrealising both pins gives back any request pads they hold.
    out->unrealise();
    in->unrealise();
    out->peer_.reset();
    in->peer_.reset();
    return S_OK;
}

HRESULT FilterGraph::connectThrough(const PinPtr& out, const PinPtr& in,
                                    const QString& converterName) {
    // The converter is made by name from the legacy category and added under that name; the last
    // input and last output pin found are used.
    FilterPtr converter =
        FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory, converterName);
    if (!converter)
        return VFW_E_CANNOT_CONNECT;
    if (FAILED(AddFilter(converter, converterName)))
        return VFW_E_CANNOT_CONNECT;
    std::vector<PinPtr> pins;
    converter->EnumPins(pins);
    PinPtr cin, cout;
    for (auto& p : pins)
        (p->direction() == PinDirection::Input ? cin : cout) = p;
    if (cin && cout && SUCCEEDED(ConnectDirect(out, cin))) {
        if (SUCCEEDED(ConnectDirect(cout, in)))
            return S_OK;
    }
    // Removing the converter also disconnects whatever link was made, for instance the first link
    // when the second one fails.
    RemoveFilter(converter);
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Connect(const PinPtr& out, const PinPtr& in) {
    HRESULT r = ConnectDirect(out, in);
    // Failures caused by the arguments, links or state are returned as they are; any other failure
    // counts as a format mismatch and is retried through a converter.
    if (SUCCEEDED(r) || r == E_POINTER || r == E_INVALIDARG || r == VFW_E_NOT_IN_GRAPH ||
        r == VFW_E_ALREADY_CONNECTED || r == VFW_E_WRONG_STATE)
        return r;
    const QString kind = mediaKind(out);
    if (kind == QLatin1String("video"))
        return connectThrough(out, in, QStringLiteral("MainConcept Color Space Converter"));
    if (kind == QLatin1String("audio"))
        return connectThrough(out, in, QStringLiteral("ACM Wrapper"));
    // Outputs whose media is unknown, or neither video nor audio, cannot be connected through a
    // converter.
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Render(const PinPtr& out) {
    if (!out)
        return E_POINTER;
    if (out->direction() != PinDirection::Output)
        return E_INVALIDARG;
    FilterPtr from = out->filter();
    if (!from || !contains(from))
        return VFW_E_NOT_IN_GRAPH;
    if (out->isConnected())
        return VFW_E_ALREADY_CONNECTED;
    // A renderer already in the graph with a free input comes first.
    for (const auto& f : std::vector<FilterPtr>(filters_)) {
        if (!f->query<VideoRendererControl>())
            continue;
        std::vector<PinPtr> pins;
        f->EnumPins(pins);
        for (auto& p : pins)
            if (p->direction() == PinDirection::Input && !p->isConnected() &&
                SUCCEEDED(Connect(out, p)))
                return S_OK;
    }
    // The pin's realisation is restored after mediaKind, so a failed render leaves no request pad
    // held.
    const bool wasReal = out->realised();
    const QString kind = mediaKind(out);
    if (!wasReal)
        out->unrealise();
    // Only video gets a new renderer; audio and unknown outputs give VFW_E_CANNOT_RENDER.
    if (kind != QLatin1String("video"))
        return VFW_E_CANNOT_RENDER;
    const QString name = QStringLiteral("Video Renderer");
    FilterPtr renderer =
        FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory, name);
    if (!renderer || FAILED(AddFilter(renderer, name)))
        return VFW_E_CANNOT_RENDER;
    std::vector<PinPtr> pins;
    renderer->EnumPins(pins);
    // The new renderer's first pin is taken as its input.
    if (!pins.empty() && SUCCEEDED(Connect(out, pins.front())))
        return S_OK;
    RemoveFilter(renderer);
    return VFW_E_CANNOT_RENDER;
}

// Called by Run and Pause only when leaving Stopped; each filter's hooks run before that filter's
// renderer is prepared with the current window state.
void FilterGraph::prepareToLeaveStopped() {
    bus_->reset();
    for (auto& f : filters_) {
        f->beforeRun();
        if (auto r = f->query<VideoRendererControl>())
            r->prepare(window_.state());
    }
    // A filter joined to nothing stays out of the stream (an unjoined source
    // would otherwise stop the graph with a not-linked error).
    for (auto& f : filters_) {
        // A filter already on the idle list is not locked or listed again.
        if (!hasJoinedPin(f) && std::find(idle_.begin(), idle_.end(), f) == idle_.end()) {
            gst_element_set_locked_state(f->bin(), TRUE);
            idle_.push_back(f);
        }
    }
    // Where the recorded streams end is watched on every source.
    cut_.attach(pipeline_.get());
}

void FilterGraph::pumpSlice() const {
    // Timers and incoming messages go on while the graph changes state; not
    // on other threads, and not without an event loop.
    if (pumpEvents_ && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPumpSliceMs);
}

// When pumping, each get_state call waits one slice and events are pumped between calls; otherwise
// one call waits the whole limit. A pipeline still changing after five seconds gives S_FALSE,
// which Run turns into VFW_E_TIMEOUT; an error or failure gives E_FAIL.
HRESULT FilterGraph::waitForState(GstState target) {
    GstState current = GST_STATE_NULL;
    GstStateChangeReturn r = GST_STATE_CHANGE_ASYNC;
    QElapsedTimer clock;
    clock.start();
    do {
        r = gst_element_get_state(pipeline_.get(), &current, nullptr,
                                  (pumpEvents_ ? kPumpSliceMs : kStateWaitMs) * GST_MSECOND);
        if (r != GST_STATE_CHANGE_ASYNC || bus_->hadError())
            break;
        pumpSlice();
    } while (clock.elapsed() < kStateWaitMs);
    if (r == GST_STATE_CHANGE_FAILURE || bus_->hadError())
        return E_FAIL;
    if (r == GST_STATE_CHANGE_ASYNC)
        return S_FALSE; // still on its way
    return current == target ? S_OK : S_FALSE;
}

bool FilterGraph::waitForStreamsToEnd(bool afterFailure) {
    // With stopTimeoutMs_ at 10000, a graph with an error waits at most 3000 ms, and only for
    // end-of-stream rather than for the end of the files.
    const int bound = afterFailure ? std::min(stopTimeoutMs_, kFailedStopWaitMs) : stopTimeoutMs_;
    const int slice = pumpEvents_ ? kPumpSliceMs : bound;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = bound - int(clock.elapsed());
        if (left <= 0)
            return false;
        // The last slice is shortened to the time left, so the total never exceeds the bound.
        const int wait = std::min(slice, left);
        if (afterFailure ? bus_->waitForEos(wait) : bus_->waitForEnd(wait))
            return true;
        pumpSlice();
    }
}

HRESULT FilterGraph::Run() {
    if (changing_)
        return VFW_E_WRONG_STATE; // asked again from an event handled during the wait
    const ChangeGuard guard(changing_);
    if (state_ == GraphState::Running)
        return S_OK;
    // Preparation happens only from Stopped, so a Pause followed by a Run prepares once.
    if (state_ == GraphState::Stopped)
        prepareToLeaveStopped();
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        state_ = GraphState::Stopped;
        return E_FAIL;
    }
    HRESULT r = waitForState(GST_STATE_PLAYING);
    // A timeout counts as a failure too: the pipeline goes to NULL, idle filters are unlocked, and
    // the graph is back in Stopped.
    if (r != S_OK) {
        // Failed, or still not running after the wait: nothing runs.
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        for (auto& f : idle_)
            gst_element_set_locked_state(f->bin(), FALSE);
        idle_.clear();
        state_ = GraphState::Stopped;
        return FAILED(r) ? r : VFW_E_TIMEOUT;
    }
    state_ = GraphState::Running;
    // Called after state_ is Running, since applyWindow does nothing while stopped.
    applyWindow();
    return S_OK;
}

HRESULT FilterGraph::Pause() {
    if (changing_)
        return VFW_E_WRONG_STATE; // asked again from an event handled during the wait
    const ChangeGuard guard(changing_);
    if (state_ == GraphState::Paused)
        return S_OK;
    if (state_ == GraphState::Stopped)
        prepareToLeaveStopped();
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    // Unlike Run, the graph counts as paused even when the wait runs out; only an error is
    // reported.
    state_ = GraphState::Paused;
    return waitForState(GST_STATE_PAUSED) == E_FAIL ? E_FAIL : S_OK;
}

HRESULT FilterGraph::Stop() {
    if (changing_)
        return VFW_E_WRONG_STATE; // asked again from an event handled during the wait
    const ChangeGuard guard(changing_);
    HRESULT result = S_OK;
    if (state_ != GraphState::Stopped) {
        // The streams are cut at the current running time before end-of-stream is sent.
        endStreamsNow();
        // End-of-stream only flows while playing.
        if (state_ == GraphState::Paused) {
            gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
            waitForState(GST_STATE_PLAYING);
        }
        // After an error the branches that still work end their files too;
        // the broken one may never pass end-of-stream on, so the wait is short.
        const bool failed = bus_->hadError();
        gst_element_send_event(pipeline_.get(), gst_event_new_eos());
        const bool ended = waitForStreamsToEnd(failed);
        // After an error, an unfinished wait still gives S_OK; only a graph without an error
        // reports S_FALSE.
        if (!ended && !failed)
            result = S_FALSE; // gave up waiting; the files may lack their ends
    }
    // Runs even when already stopped, so idle filters are unlocked, the cut watcher is detached
    // and windows are hidden in any case.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    for (auto& f : idle_)
        gst_element_set_locked_state(f->bin(), FALSE);
    idle_.clear();
    cut_.detach();
    state_ = GraphState::Stopped;
    // A stopped graph shows no video window of its own.
    VideoWindowState hidden = window_.state();
    hidden.visible = false;
    hidden.autoShow = false;
    for (auto& f : filters_)
        if (auto r = f->query<VideoRendererControl>())
            r->apply(hidden);
    return result;
}

GstClockTime FilterGraph::runningTime() const {
    switch (state_) {
    case GraphState::Running:
        return gst_element_get_current_running_time(pipeline_.get());
    case GraphState::Paused:
        // The running time at which the graph paused.
        return GST_ELEMENT_START_TIME(pipeline_.get());
    case GraphState::Stopped:
        break;
    }
    // A stopped graph has no running time, and endStreamsNow then does nothing.
    return GST_CLOCK_TIME_NONE;
}

void FilterGraph::endStreamsAfter(GstClockTime duration) {
    cut_.cutAfterFirst(duration, CutEdge::Before);
}

void FilterGraph::endStreamsNow() {
    const GstClockTime now = runningTime();
    // Nothing is cut while stopped or when no source is attached to the cut watcher.
    if (!GST_CLOCK_TIME_IS_VALID(now) || cut_.sources() == 0)
        return;
    const GstClockTime earlier = cut_.cut();
    if (GST_CLOCK_TIME_IS_VALID(earlier) && earlier <= now)
        return; // a limit already passed: the streams end there
    if (state_ == GraphState::Paused) {
        // Nothing captured after the pause goes in.
        cut_.cutAt(now, CutEdge::Before);
        return;
    }
    // When running, the cut takes the picture at the cut time, and the wait lasts up to kCutWaitMs
    // in 2 ms sleeps until every source has reached it; when paused, the cut is made without
    // waiting.
    cut_.cutAt(now, CutEdge::Through);
    QElapsedTimer clock;
    clock.start();
    while (!cut_.reached() && clock.elapsed() < kCutWaitMs) {
        if (pumpEvents_)
            pumpSlice();
        QThread::msleep(2);
    }
}

QString FilterGraph::lastError() const {
    return bus_->lastError();
}

void FilterGraph::setErrorHandler(QObject* context, std::function<void(const QString&)> handler) {
    bus_->setErrorHandler(context, std::move(handler));
}

void FilterGraph::applyWindow() {
    // While stopped nothing is applied; Stop hides the renderers' windows itself.
    if (state_ == GraphState::Stopped)
        return;
    for (auto& f : filters_)
        if (auto r = f->query<VideoRendererControl>())
            r->apply(window_.state());
}

void FilterGraph::onWindowRequest(GstElement*) {
    // Renderers set their window before the stream starts; nothing to add.
}

} // namespace platform::media
