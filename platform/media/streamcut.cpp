/*
 * Keeps one cut in a shared State and enforces it through a buffer probe on each source pad of a
 * pipeline. attach() gives every probed pad its own SourceProbe that points at that State, and
 * set(), reached through cutAt, cutAfterFirst or clear, rewrites the State from any thread. On the
 * streaming threads, each probe asks judgeBuffer what to do with a buffer, counts itself into
 * `reached` once per cut and pushes end-of-stream once. reached() compares that count with the
 * number of probed sources.
 */
#include "platform/media/streamcut.h"

#include <atomic>

namespace platform::media {

// Each SourceProbe holds its own shared_ptr, so this outlives the StreamCut for as long as any
// probe data does. The fields are atomics because set() and the probes run on different threads.
struct StreamCut::State {
    // GST_CLOCK_TIME_NONE means there is no cut, and every buffer is kept.
    std::atomic<GstClockTime> at{GST_CLOCK_TIME_NONE};
    std::atomic<bool> fromFirst{false}; // `at` counts from the first buffer
    std::atomic<GstClockTime> first{GST_CLOCK_TIME_NONE};
    std::atomic<int> edge{int(CutEdge::Before)};
    // Bumped with every new cut, so a source's memory of the last one lapses.
    std::atomic<unsigned> generation{0};
    std::atomic<int> sources{0};
    std::atomic<int> reached{0};
};

namespace {

struct SourceProbe {
    std::shared_ptr<StreamCut::State> state;
    unsigned generation = 0; // the cut this source has reached; 0: none
    bool passedLast = false;
    bool ended = false; // end-of-stream went out after the last buffer
};

GstPadProbeReturn onBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* probe = static_cast<SourceProbe*>(data);
    StreamCut::State& s = *probe->state;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        GstClockTime none = GST_CLOCK_TIME_NONE;
        // This succeeds only while `first` is unset, so the earliest buffer from any source fixes
        // it for all of them.
        s.first.compare_exchange_strong(none, pts);
    }
    const unsigned generation = s.generation.load();
    GstClockTime at = s.at.load();
    if (!GST_CLOCK_TIME_IS_VALID(at))
        return GST_PAD_PROBE_OK;
    // Example: cutAfterFirst(10 s) with a first buffer at 2 s gives a cut at 12 s running time.
    if (s.fromFirst.load())
        at += s.first.load();
    if (probe->generation != generation) {
        // A new cut: this source has not reached it yet.
        probe->generation = generation;
        probe->passedLast = false;
    }
    const CutVerdict verdict = judgeBuffer(pts, at, CutEdge(s.edge.load()), probe->passedLast);
    if (verdict == CutVerdict::Keep)
        return GST_PAD_PROBE_OK;
    // Each source adds at most one to `reached` for a given cut.
    if (!probe->passedLast) {
        probe->passedLast = true;
        ++s.reached;
    }
    if (verdict == CutVerdict::KeepAsLast)
        return GST_PAD_PROBE_OK;
    if (!probe->ended) {
        // The stream ends here, at once: a multiplexer that waits for every
        // stream must not wait for one whose buffers go nowhere.
        probe->ended = true;
        gst_pad_push_event(pad, gst_event_new_eos());
    }
    return GST_PAD_PROBE_DROP;
}

// Bins are skipped because a bin that holds a source can carry the source flag itself, and the
// recursive walk reaches the inner element anyway.
bool isSource(GstElement* e) {
    return !GST_IS_BIN(e) && GST_OBJECT_FLAG_IS_SET(e, GST_ELEMENT_FLAG_SOURCE);
}

} // namespace

// Example with a cut at 5 s: a buffer at 4.9 s is kept, and one at 5 s is KeepAsLast with Through
// but dropped with Before. Once passedLast is set, every buffer drops. A buffer without a PTS is
// kept until then.
CutVerdict judgeBuffer(GstClockTime pts, GstClockTime cut, CutEdge edge, bool passedLast) {
    if (passedLast)
        return CutVerdict::Drop;
    if (!GST_CLOCK_TIME_IS_VALID(cut) || !GST_CLOCK_TIME_IS_VALID(pts) || pts < cut)
        return CutVerdict::Keep;
    return edge == CutEdge::Through ? CutVerdict::KeepAsLast : CutVerdict::Drop;
}

StreamCut::StreamCut() : state_(std::make_shared<State>()) {}

StreamCut::~StreamCut() {
    detach();
}

// Each probed pad is reffed and kept in probes_ until detach() removes its probe and drops the
// ref.
void StreamCut::attach(GstElement* pipeline) {
    detach();
    clear();
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            if (isSource(element)) {
                GstIterator* pads = gst_element_iterate_src_pads(element);
                GValue padItem = G_VALUE_INIT;
                while (gst_iterator_next(pads, &padItem) == GST_ITERATOR_OK) {
                    auto* pad = GST_PAD(g_value_get_object(&padItem));
                    auto* data = new SourceProbe{state_};
                    const gulong id =
                        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onBuffer, data,
                                          [](gpointer p) { delete static_cast<SourceProbe*>(p); });
                    probes_.push_back({GST_PAD(gst_object_ref(pad)), id});
                    g_value_reset(&padItem);
                }
                g_value_unset(&padItem);
                gst_iterator_free(pads);
            }
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            // The bin changed while it was walked: start again.
            for (Probe& p : probes_) {
                // The restarted walk would probe these pads again, so their probes are removed
                // first.
                gst_pad_remove_probe(p.pad, p.id);
                gst_object_unref(p.pad);
            }
            probes_.clear();
            gst_iterator_resync(it);
            break;
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    state_->sources = int(probes_.size());
}

void StreamCut::detach() {
    for (Probe& p : probes_) {
        gst_pad_remove_probe(p.pad, p.id);
        gst_object_unref(p.pad);
    }
    probes_.clear();
    state_->sources = 0;
}

// The generation is bumped last, so a probe that sees the new generation also reads the new cut
// values.
void StreamCut::set(GstClockTime at, CutEdge edge, bool fromFirst) {
    state_->reached = 0;
    state_->edge = int(edge);
    state_->fromFirst = fromFirst;
    state_->at = at;
    ++state_->generation;
}

void StreamCut::cutAt(GstClockTime at, CutEdge edge) {
    set(at, edge, false);
}

void StreamCut::cutAfterFirst(GstClockTime duration, CutEdge edge) {
    set(duration, edge, true);
}

// Forgetting `first` makes a later cutAfterFirst count from the next buffer seen.
void StreamCut::clear() {
    cutAt(GST_CLOCK_TIME_NONE, CutEdge::Before);
    state_->first = GST_CLOCK_TIME_NONE;
}

GstClockTime StreamCut::cut() const {
    const GstClockTime at = state_->at.load();
    if (!GST_CLOCK_TIME_IS_VALID(at) || !state_->fromFirst.load())
        return at;
    const GstClockTime first = state_->first.load();
    return GST_CLOCK_TIME_IS_VALID(first) ? at + first : GST_CLOCK_TIME_NONE;
}

// With no sources the test is 0 >= 0, so it is true, including after detach().
bool StreamCut::reached() const {
    return state_->reached.load() >= state_->sources.load();
}

int StreamCut::sources() const {
    return state_->sources.load();
}

} // namespace platform::media
