/*
 * Measures the timing of frames passing through the sample grabber. InstallSampleGrabber adds the
 * grabber and its interface. AttachFrameMonitor, on its own thread, resets the counters in
 * g.Timing and registers a CGrabCB, whose SampleCB updates an averaged frame rate and a status
 * line that statusText returns. DetachFrameMonitor joins that thread, then unregisters and frees
 * the callback. Attach calls it first, so attaching again is allowed.
 */
#include "recorder/engine/frametiming.h"

#include "platform/media/categories.h"
#include "recorder/core/trace.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/graphtoolkit.h"

#include <cstdio>
#include <cstring>

namespace recorder {

using platform::media::E_FAIL;
using platform::media::E_NOTIMPL;
using platform::media::HRESULT;
using platform::media::S_OK;

QString FrameTimingStats::statusText() const {
    std::lock_guard lock(textMutex_);
    return QString::fromLatin1(text_);
}

// With try_to_lock, an update is dropped while a reader holds the text rather than blocking the
// sample callback. Copying at most size minus one characters and then writing the terminator keeps
// the text terminated and truncated to the buffer.
void FrameTimingStats::setStatusText(const char* text) {
    std::unique_lock lock(textMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    std::strncpy(text_, text, sizeof text_ - 1);
    text_[sizeof text_ - 1] = '\0';
}

HRESULT CGrabCB::SampleCB(double t, const platform::media::MediaSample* sample) {
    if (!sample)
        return E_FAIL;
    char line[1001];
    const double p = stats_.PrevSampleTime.load();
    // Rejects negative times, and times that are not later than the previous one once a previous
    // time exists. The first sample, with p == 0, is accepted. A rejected sample leaves
    // PrevSampleTime unchanged.
    if (t < 0 || (t <= p && p > 0)) {
        std::snprintf(line, sizeof line, "FAIL SampleTime=%.2f prevTime=%.2f", t, p);
        stats_.setStatusText(line);
        return E_FAIL;
    }
    // After a stop request, samples are accepted but no longer counted.
    if (stopRequest_ && stopRequest_->load())
        return S_OK;
    std::int64_t start = 0, end = 0;
    sample->GetTime(start, end);
    // Sample times are in 100 ns units, so dividing by 10000 gives milliseconds. For example,
    // 333333 units gives 33.
    const int tFrame = int((end - start) / 10000);
    // t is in seconds and diff is in milliseconds: t = 1.040 with p = 1.000 gives 40. The first
    // sample counts a gap of 0.
    const int diff = p > 0 ? int((t - p) * 1000) : 0;
    if (diff >= 0) {
        stats_.FrameGapSum += diff;
        const int count = ++stats_.FrameGapCount;
        // Every 100 gaps the average sets the rate. A sum of 4000 gives an average of 40 ms and 25
        // fps. An average below 1 keeps the old rate, but the counters are still reset.
        if (count == 100 && stats_.FrameGapSum.load() > 0) {
            const int average = stats_.FrameGapSum.load() / 100;
            if (average >= 1)
                stats_.GrabberFps = 1000 / average;
            stats_.FrameGapCount = 0;
            stats_.FrameGapSum = 0;
        }
    }
    const long length = sample->GetActualDataLength();
    const int sync = int(sample->IsSyncPoint());
    std::snprintf(line, sizeof line, "SampleTime: %.2f tFrame=%d diff=%d fps=%d len=%d sync=%d", t,
                  tFrame, diff, stats_.GrabberFps.load(), int(length), sync);
    stats_.setStatusText(line);
    stats_.PrevSampleTime = t;
    return S_OK;
}

HRESULT CGrabCB::BufferCB(double, const std::uint8_t*, long) {
    DebugTrace(QStringLiteral("\r\nNOT IMPLEMENTED"));
    return E_NOTIMPL;
}

int InstallSampleGrabber(EngineState& g) {
    g.SampleGrabberFilter =
        AddFilterByName(g.m_pGB.get(), platform::media::CLSID_LegacyAmFilterCategory,
                        QStringLiteral("SampleGrabber"));
    if (!g.SampleGrabberFilter) {
        DebugTrace(QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("SG")));
        return 0;
    }
    g.Grabber = g.SampleGrabberFilter->query<platform::media::SampleGrabber>();
    if (!g.Grabber) {
        DebugTrace(QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("SG2")));
        return 0;
    }
    return 1;
}

// The thread captures g by reference, so g must outlive it. DetachFrameMonitor joins the thread.
void AttachFrameMonitor(EngineState& g) {
    DetachFrameMonitor(g);
    if (!g.Grabber)
        return;
    g.FrameMonitorThread = std::thread([&g] {
        g.Timing.FrameGapSum = 0;
        g.Timing.FrameGapCount = 0;
        g.Timing.PrevSampleTime = 0;
        g.GrabCallback = std::make_unique<CGrabCB>(g.Timing, g.request.stopRequest);
        g.Grabber->SetCallback(g.GrabCallback.get(), 0);
    });
}

// Joining first ensures the thread's SetCallback cannot run after the callback is unregistered and
// freed below.
void DetachFrameMonitor(EngineState& g) {
    if (g.FrameMonitorThread.joinable())
        g.FrameMonitorThread.join();
    if (g.Grabber)
        g.Grabber->SetCallback(nullptr, 0);
    g.GrabCallback.reset();
}

} // namespace recorder
