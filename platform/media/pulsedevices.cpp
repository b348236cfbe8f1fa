/*
 * Each public function opens its own PulseSession, which is a private main loop and context. It
 * sends one or more requests and turns the loop by hand until each answer arrives or a one-second
 * deadline passes. Answers come through C callbacks that fill a stack struct passed as userdata. A
 * found or ok flag in that struct tells a real answer apart from a silent or failed one. The
 * default-sink functions first ask the server for the default sink's name, then query that sink by
 * name. Nothing stays connected between calls.
 */
#include "platform/media/pulsedevices.h"

#include "platform/media/pulsehandles.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace platform::media {

namespace {

using platform::pulse::ContextPtr;
using platform::pulse::MainloopPtr;
using platform::pulse::OperationPtr;

// Each step gets its own second: connecting, each request and stream readiness.
// setDefaultSinkVolume makes four such waits (connect, server info, sink info, set), so it can
// block for about four seconds.
constexpr auto kTimeout = std::chrono::milliseconds(1000);

// One connection to the server for the length of one question.
class PulseSession {
public:
    // If the loop, the context or the connect call fails, ready_ stays false. Callers check
    // ready() before they touch context().
    PulseSession() : loop_(pa_mainloop_new()) {
        if (!loop_)
            return;
        context_.reset(pa_context_new(pa_mainloop_get_api(loop_.get()), "Pellora Video Capture"));
        // With no autospawn, a missing server leaves the session not ready instead of starting a
        // server.
        if (!context_ ||
            pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            context_.reset();
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pa_context_state_t s = pa_context_get_state(context_.get());
            if (s == PA_CONTEXT_READY) {
                ready_ = true;
                return;
            }
            // A failed or terminated connection ends the wait at once instead of using up the rest
            // of the second.
            if (!PA_CONTEXT_IS_GOOD(s))
                break;
            iterateUntil(deadline);
        }
    }
    ~PulseSession() {
        // Members already go in reverse order, so context_ is destroyed before loop_; the explicit
        // reset keeps that order even if the fields are reordered.
        context_.reset(); // before the loop it runs on
    }
    bool ready() const { return ready_; }
    pa_mainloop* loop() const { return loop_.get(); }
    pa_context* context() const { return context_.get(); }

    // Runs the loop until the operation is done; false on time-out.
    bool wait(pa_operation* raw) {
        // OperationPtr takes the reference that the request returned, so it is dropped on every
        // exit path, including time-out. A null operation means the request was refused at once.
        OperationPtr op(raw);
        if (!op)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        // A done or cancelled operation both leave the loop. Callers then check the flag their
        // callback set.
        while (pa_operation_get_state(op.get()) == PA_OPERATION_RUNNING) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            iterateUntil(deadline);
        }
        return true;
    }

    // One turn of the loop: waits for the server's next word, but not past
    // the deadline.
    void iterateUntil(std::chrono::steady_clock::time_point deadline) {
        // The time left goes to prepare in microseconds: with 250 ms left, the timeout is 250000.
        // At most one second remains, so the int cast cannot overflow.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        // When the deadline has passed or prepare or poll fails, nothing is dispatched. The
        // caller's loop then checks the deadline again.
        if (left.count() <= 0 || pa_mainloop_prepare(loop_.get(), int(left.count())) < 0 ||
            pa_mainloop_poll(loop_.get()) < 0)
            return;
        pa_mainloop_dispatch(loop_.get());
    }

private:
    MainloopPtr loop_;
    ContextPtr context_;
    bool ready_ = false;
};

// Called once per source and then once more with eol set; that last call adds nothing. The
// description falls back to the name. monitor marks a source that records a sink.
void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    if (eol || !info)
        return;
    auto* list = static_cast<std::vector<PulseSource>*>(userdata);
    PulseSource s;
    s.name = QString::fromUtf8(info->name);
    s.description = QString::fromUtf8(info->description ? info->description : info->name);
    s.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
    for (uint32_t i = 0; i < info->n_ports; ++i)
        s.ports.push_back({QString::fromUtf8(info->ports[i]->name),
                           QString::fromUtf8(info->ports[i]->description)});
    if (info->active_port)
        s.activePort = QString::fromUtf8(info->active_port->name);
    list->push_back(std::move(s));
}

void onSuccess(pa_context*, int success, void* userdata) {
    *static_cast<bool*>(userdata) = success != 0;
}

struct VolumeQuery {
    bool found = false;
    double level = 0;
};

// The level is the channel average over the norm. Channels at 65536 and 32768 average 49152, which
// gives 0.75. Volumes above the norm give more than 1.
void onSourceVolume(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    if (eol || !info)
        return;
    auto* q = static_cast<VolumeQuery*>(userdata);
    q->found = true;
    q->level = static_cast<double>(pa_cvolume_avg(&info->volume)) / PA_VOLUME_NORM;
}

struct ServerQuery {
    bool found = false;
    QString defaultSink;
};

// This callback has no eol call. A server with no default sink name leaves found false, so
// querySink fails.
void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* q = static_cast<ServerQuery*>(userdata);
    if (!info || !info->default_sink_name)
        return;
    q->found = true;
    q->defaultSink = QString::fromUtf8(info->default_sink_name);
}

struct SinkQuery {
    bool found = false;
    PulseSinkFormat format;
    pa_cvolume volume{};
    pa_channel_map map{};
};

// The raw volume and channel map are kept so setDefaultSinkVolume can build a volume in the sink's
// own channel layout.
void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    if (eol || !info)
        return;
    auto* q = static_cast<SinkQuery*>(userdata);
    q->found = true;
    q->format.name = QString::fromUtf8(info->name);
    q->format.description = QString::fromUtf8(info->description ? info->description : info->name);
    q->format.monitorSource = QString::fromUtf8(info->monitor_source_name);
    q->format.rate = static_cast<int>(info->sample_spec.rate);
    q->format.channels = info->sample_spec.channels;
    q->format.sampleFormat =
        QString::fromLatin1(pa_sample_format_to_string(info->sample_spec.format));
    q->volume = info->volume;
    q->map = info->channel_map;
}

// The default sink's facts through an open session.
bool querySink(PulseSession& session, SinkQuery& q) {
    // Two requests run one after the other on the same session. name keeps the UTF-8 bytes alive
    // until the second wait returns.
    ServerQuery server;
    if (!session.wait(pa_context_get_server_info(session.context(), onServerInfo, &server)) ||
        !server.found)
        return false;
    const QByteArray name = server.defaultSink.toUtf8();
    return session.wait(pa_context_get_sink_info_by_name(session.context(), name.constData(),
                                                         onSinkInfo, &q)) &&
           q.found;
}

// Disconnects before dropping the reference. In canRecordFromDefaultSource the stream is declared
// after the session, so it is closed before the context goes.
struct StreamDeleter {
    void operator()(pa_stream* s) const {
        pa_stream_disconnect(s);
        pa_stream_unref(s);
    }
};
using StreamPtr = std::unique_ptr<pa_stream, StreamDeleter>;

} // namespace

// sink is written only on success and is otherwise left as it was.
bool defaultPulseSink(PulseSinkFormat& sink) {
    PulseSession session;
    if (!session.ready())
        return false;
    SinkQuery q;
    if (!querySink(session, q))
        return false;
    sink = q.format;
    return true;
}

bool setDefaultSinkVolume(double level) {
    return setDefaultSinkVolume(level, level);
}

bool setDefaultSinkVolume(double left, double right) {
    PulseSession session;
    if (!session.ready())
        return false;
    SinkQuery q;
    if (!querySink(session, q))
        return false;
    // The volume has the sink's own channels: the left value on every
    // channel, then the right value on the front right one.
    auto toVolume = [](double v) {
        // For example, 0.5 gives 32768, and 1.7 is clamped to 1.0, which gives 65536.
        return static_cast<pa_volume_t>(std::clamp(v, 0.0, 1.0) * PA_VOLUME_NORM);
    };
    pa_cvolume volume;
    // A sink that reports no channel map gets two channels at the left value, and right is unused.
    // A map without a front-right channel, such as mono, also keeps only the left value.
    pa_cvolume_set(&volume, q.map.channels ? q.map.channels : 2, toVolume(left));
    if (q.map.channels)
        pa_cvolume_set_position(&volume, &q.map, PA_CHANNEL_POSITION_FRONT_RIGHT, toVolume(right));
    bool ok = false;
    // The volume is set on the sink name that the query returned, not on the current default. A
    // default change between the requests still reaches the sink that was queried.
    const QByteArray s = q.format.name.toUtf8();
    return session.wait(pa_context_set_sink_volume_by_name(session.context(), s.constData(),
                                                           &volume, onSuccess, &ok)) &&
           ok;
}

bool getDefaultSinkVolume(double& level) {
    PulseSession session;
    if (!session.ready())
        return false;
    SinkQuery q;
    if (!querySink(session, q))
        return false;
    // This is an average, so after setDefaultSinkVolume(1.0, 0.0) on a stereo sink it reads 0.5.
    level = static_cast<double>(pa_cvolume_avg(&q.volume)) / PA_VOLUME_NORM;
    return true;
}

bool canRecordFromDefaultSource(int rate, int channels) {
    PulseSession session;
    if (!session.ready() || rate <= 0 || channels <= 0 || channels > int(PA_CHANNELS_MAX))
        return false;
    // The sample format is fixed at S16LE; only the rate and channel count vary. The range check
    // above keeps the uint8_t cast from wrapping.
    pa_sample_spec wanted{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate),
                          static_cast<uint8_t>(channels)};
    StreamPtr stream(
        pa_stream_new(session.context(), "Pellora Video Capture check", &wanted, nullptr));
    if (!stream || pa_stream_connect_record(stream.get(), nullptr, nullptr, PA_STREAM_NOFLAGS) < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    // READY means the server accepted the stream; a failed or terminated state means it refused.
    // No sound is read. The StreamPtr closes the stream on every return.
    while (std::chrono::steady_clock::now() < deadline) {
        const pa_stream_state_t state = pa_stream_get_state(stream.get());
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        session.iterateUntil(deadline);
    }
    return false;
}

namespace {
// The server reports a failed load as PA_INVALID_INDEX. That maps to -1, so a valid index is never
// negative.
void onModuleIndex(pa_context*, uint32_t index, void* userdata) {
    *static_cast<int*>(userdata) = index == PA_INVALID_INDEX ? -1 : static_cast<int>(index);
}
} // namespace

int loadPulseModule(const QString& name, const QString& arguments) {
    PulseSession session;
    if (!session.ready())
        return -1;
    // Stays -1 if the callback never runs.
    int index = -1;
    const QByteArray n = name.toUtf8(), a = arguments.toUtf8();
    if (!session.wait(pa_context_load_module(session.context(), n.constData(), a.constData(),
                                             onModuleIndex, &index)))
        return -1;
    return index;
}

bool unloadPulseModule(int index) {
    // The -1 from a failed load is turned away here, before any connection is made.
    if (index < 0)
        return false;
    PulseSession session;
    if (!session.ready())
        return false;
    bool ok = false;
    return session.wait(pa_context_unload_module(session.context(), static_cast<uint32_t>(index),
                                                 onSuccess, &ok)) &&
           ok;
}

std::vector<PulseSource> listPulseSources() {
    std::vector<PulseSource> list;
    PulseSession session;
    if (!session.ready())
        return list;
    // A list that is part filled when the wait fails is cleared, so callers get every source or
    // none.
    if (!session.wait(pa_context_get_source_info_list(session.context(), onSourceInfo, &list)))
        list.clear();
    return list;
}

bool setPulseSourcePort(const QString& source, const QString& port) {
    PulseSession session;
    if (!session.ready())
        return false;
    bool ok = false;
    const QByteArray s = source.toUtf8(), p = port.toUtf8();
    return session.wait(pa_context_set_source_port_by_name(session.context(), s.constData(),
                                                           p.constData(), onSuccess, &ok)) &&
           ok;
}

bool setPulseSourceVolume(const QString& source, double level) {
    PulseSession session;
    if (!session.ready())
        return false;
    pa_cvolume volume;
    // Every call sets a two-channel volume with both channels at level times the norm, so 0.25
    // gives 16384.
    pa_cvolume_set(&volume, 2, static_cast<pa_volume_t>(level * PA_VOLUME_NORM));
    bool ok = false;
    const QByteArray s = source.toUtf8();
    return session.wait(pa_context_set_source_volume_by_name(session.context(), s.constData(),
                                                             &volume, onSuccess, &ok)) &&
           ok;
}

bool getPulseSourceVolume(const QString& source, double& level) {
    PulseSession session;
    if (!session.ready())
        return false;
    VolumeQuery q;
    const QByteArray s = source.toUtf8();
    if (!session.wait(pa_context_get_source_info_by_name(session.context(), s.constData(),
                                                         onSourceVolume, &q)) ||
        !q.found)
        return false;
    level = q.level;
    return true;
}

} // namespace platform::media
