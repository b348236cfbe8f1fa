/*
 * Follows which sound source an application records from, through a PulseAudio connection whose
 * own mainloop runs only when poll() iterates it. Readiness and each later recording-stream event
 * call ask(), which lists the recording streams, then the sources, joins them by source number and
 * hands followedSource's pick to settle(). Events that arrive while a query runs only set
 * askAgain, so settle() starts one more query afterwards. After a server failure poll() counts
 * polls and reconnects.
 */
#include "outside/Tuldra/recordedsource.h"

#include "platform/media/pulsehandles.h"

#include <pulse/pulseaudio.h>

#include <map>
#include <utility>

namespace meter {

namespace {

using platform::pulse::ContextPtr;
using platform::pulse::MainloopPtr;
using platform::pulse::OperationPtr;

// A server that went away is looked for again after this many polls.
constexpr int kReconnectPolls = 40;
// Work done per poll at most, so a busy server cannot hold the meter.
constexpr int kIterationsPerPoll = 64;

} // namespace

struct RecordedSourceWatch::Private {
    QString application;
    std::function<void(const QString&)> changed;
    MainloopPtr loop;
    ContextPtr context; // after the loop it runs on, so it goes first
    bool querying = false;
    bool askAgain = false;
    int idlePolls = 0;
    QString current;
    // Gathered by one question: the recording streams (their sources by
    // number), then the sources' names.
    std::vector<RecordingStream> streams;
    std::vector<uint32_t> streamSources;
    std::map<uint32_t, QString> sourceNames;

    ~Private() {
        context.reset();
        loop.reset();
    }

    // Frees the old context before the loop it runs on, then starts a new pair. A missing server
    // is not spawned, and any failure leaves context empty, which poll() treats as broken.
    void connect() {
        context.reset();
        loop.reset(pa_mainloop_new());
        if (!loop)
            return;
        context.reset(pa_context_new(pa_mainloop_get_api(loop.get()), "Tuldra watch"));
        if (!context)
            return;
        pa_context_set_state_callback(context.get(), &Private::onState, this);
        if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            context.reset();
    }

    // Ends a query: changed is called only when the pick differs from the last one, and a query
    // asked for in the meantime is started now.
    void settle(const QString& source) {
        querying = false;
        if (source != current) {
            current = source;
            if (changed)
                changed(current);
        }
        if (askAgain) {
            askAgain = false;
            ask();
        }
    }

    void ask() {
        if (!context || pa_context_get_state(context.get()) != PA_CONTEXT_READY)
            return;
        if (querying) {
            askAgain = true;
            return;
        }
        querying = true;
        streams.clear();
        streamSources.clear();
        sourceNames.clear();
        // Results arrive through onStream as poll() dispatches them; if the operation cannot
        // start, querying is cleared so the next event can try again.
        OperationPtr op(
            pa_context_get_source_output_info_list(context.get(), &Private::onStream, this));
        if (!op)
            querying = false;
    }

    static void onState(pa_context* c, void* userdata) {
        auto* d = static_cast<Private*>(userdata);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: {
            pa_context_set_subscribe_callback(c, &Private::onEvent, d);
            OperationPtr op(pa_context_subscribe(
                c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT), nullptr, nullptr));
            d->ask();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // Reset so that the new context may query, and so that poll()'s reconnect countdown
            // starts from the failure.
            d->querying = false;
            d->idlePolls = 0;
            break;
        default:
            break;
        }
    }

    // Any new, changed or removed recording stream leads to a full query; the event's kind and
    // index are not used.
    static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata) {
        static_cast<Private*>(userdata)->ask();
    }

    static void onStream(pa_context* c, const pa_source_output_info* info, int eol,
                         void* userdata) {
        auto* d = static_cast<Private*>(userdata);
        // A nonzero eol ends the list; the sources are then listed to turn source numbers into
        // names, and if that listing cannot start, nothing is followed.
        if (eol) {
            OperationPtr op(pa_context_get_source_info_list(c, &Private::onSource, d));
            if (!op)
                d->settle(QString());
            return;
        }
        if (!info)
            return;
        const char* app = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_NAME);
        d->streams.push_back({app ? QString::fromUtf8(app) : QString(), info->index, QString()});
        d->streamSources.push_back(info->source);
    }

    static void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
        auto* d = static_cast<Private*>(userdata);
        if (!eol) {
            if (info && info->name)
                d->sourceNames[info->index] = QString::fromUtf8(info->name);
            return;
        }
        // Joins by position, since streams and streamSources are filled together; a stream whose
        // source was not listed keeps an empty name and is skipped. Example: the application's
        // streams 7 and 9, recording from sources 2 and 3, give source 3's name, the newer
        // stream's.
        for (size_t i = 0; i < d->streams.size(); ++i) {
            const auto name = d->sourceNames.find(d->streamSources[i]);
            if (name != d->sourceNames.end())
                d->streams[i].source = name->second;
        }
        d->settle(followedSource(d->streams, d->application));
    }
};

RecordedSourceWatch::RecordedSourceWatch(QString application,
                                         std::function<void(const QString&)> changed)
    : d(std::make_unique<Private>()) {
    d->application = std::move(application);
    d->changed = std::move(changed);
    d->connect();
}

RecordedSourceWatch::~RecordedSourceWatch() = default;

void RecordedSourceWatch::poll() {
    const bool broken = !d->context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(d->context.get()));
    if (broken) {
        if (++d->idlePolls >= kReconnectPolls) {
            d->idlePolls = 0;
            // Nothing can be recorded without a server: back to the default.
            if (!d->current.isEmpty())
                d->settle(QString());
            d->connect();
        }
        return;
    }
    // The loop is iterated without blocking; a result of zero or less means nothing was dispatched
    // or the loop quit, and it ends the poll early.
    for (int i = 0; i < kIterationsPerPoll; ++i)
        if (pa_mainloop_iterate(d->loop.get(), 0, nullptr) <= 0)
            break;
}

QString RecordedSourceWatch::source() const {
    return d->current;
}

} // namespace meter
