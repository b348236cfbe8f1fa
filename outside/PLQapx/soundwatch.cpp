/*
 * Builds a GStreamer pipeline of its own, from a PulseAudio source through a level element into a
 * discarding sink, and turns its level messages into a soundHeard signal. The bus is not watched
 * by a GLib loop; a Qt timer pops it every kPollMs, so the signals come from the thread the timer
 * runs on. start stops any earlier pipeline first, and stop may be called any number of times.
 */
#include "outside/PLQapx/soundwatch.h"

#include "platform/media/pulsedevices.h"

#include <algorithm>
#include <limits>

namespace capture {
namespace {

using platform::media::ElementRef;
using platform::media::MessageRef;

constexpr int kPollMs = 50;
// The level element posts one message per 100 ms of sound, twice the poll interval.
constexpr guint64 kLevelIntervalNs = 100 * GST_MSECOND;

// The loudest channel's peak in a level message; -infinity when it has none.
double loudestPeak(const GstStructure* s) {
    // Peaks are in dB, so -infinity loses to any real value and never passes kSoundThresholdDb; a
    // message without a peak list counts as silence.
    double loudest = -std::numeric_limits<double>::infinity();
    const GValue* peaks = gst_structure_get_value(s, "peak");
    if (!peaks || !G_VALUE_HOLDS_BOXED(peaks))
        return loudest;
    // The level element hands its values over as a GValueArray.
    const auto* array = static_cast<const GValueArray*>(g_value_get_boxed(peaks));
    for (guint i = 0; array && i < array->n_values; ++i)
        if (G_VALUE_HOLDS_DOUBLE(&array->values[i]))
            loudest = std::max(loudest, g_value_get_double(&array->values[i]));
    return loudest;
}

} // namespace

SoundWatch::SoundWatch() {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &SoundWatch::readBus);
}

SoundWatch::~SoundWatch() {
    stop();
}

bool SoundWatch::start(const QString& device, QString* error) {
    stop();
    ElementRef pipeline = ElementRef::adopt(gst_pipeline_new("sound-watch"));
    ElementRef source = platform::media::makeElement("pulsesrc");
    ElementRef level = platform::media::makeElement("level");
    ElementRef sink = platform::media::makeElement("fakesink");
    if (!pipeline || !source || !level || !sink) {
        *error = QStringLiteral("the sound level meter is missing (pulsesrc, level, fakesink)");
        return false;
    }
    g_object_set(source.get(), "device", device.toUtf8().constData(), "client-name", "PLQapx level",
                 nullptr);
    g_object_set(level.get(), "interval", kLevelIntervalNs, "post-messages", TRUE, nullptr);
    // With sync off, the sink takes buffers as they come instead of holding them to the clock.
    g_object_set(sink.get(), "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), level.get(), sink.get(), nullptr);
    if (!gst_element_link_many(source.get(), level.get(), sink.get(), nullptr)) {
        *error = QStringLiteral("cannot link the sound level meter");
        return false;
    }
    bus_ = platform::media::BusRef::adopt(gst_element_get_bus(pipeline.get()));
    // On a failed state change the pipeline is set back to NULL and the bus dropped, so the object
    // is left as stop leaves it.
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = QStringLiteral("cannot listen to the sound source \"%1\"").arg(device);
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        bus_.reset();
        return false;
    }
    // pipeline_ is set only on success, so listening() is false after any failed start.
    pipeline_ = std::move(pipeline);
    poll_.start();
    return true;
}

void SoundWatch::stop() {
    poll_.stop();
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    pipeline_.reset();
    bus_.reset();
}

// Drains the waiting error and element messages in one pass. An error stops the watch before
// failed is emitted. The first level peak above the threshold, for example -40 dB against -60,
// emits soundHeard and leaves any later messages unread.
void SoundWatch::readBus() {
    while (bus_) {
        MessageRef msg = MessageRef::adopt(gst_bus_pop_filtered(
            bus_.get(), GstMessageType(GST_MESSAGE_ELEMENT | GST_MESSAGE_ERROR)));
        if (!msg)
            return;
        if (GST_MESSAGE_TYPE(msg.get()) == GST_MESSAGE_ERROR) {
            GError* err = nullptr;
            gst_message_parse_error(msg.get(), &err, nullptr);
            const QString detail =
                err ? QString::fromUtf8(err->message) : QStringLiteral("unknown error");
            if (err)
                g_error_free(err);
            stop();
            emit failed(detail);
            return;
        }
        const GstStructure* s = gst_message_get_structure(msg.get());
        if (!s || !gst_structure_has_name(s, "level"))
            continue;
        const double peak = loudestPeak(s);
        if (peak > kSoundThresholdDb) {
            emit soundHeard(peak);
            return; // the receiver may have stopped listening
        }
    }
}

// Descriptions are compared exactly, case included; when two sources share a description, the
// first one listed wins.
QString pulseSourceNamed(const QString& description) {
    for (const platform::media::PulseSource& s : platform::media::listPulseSources())
        if (s.description == description)
            return s.name;
    return {};
}

} // namespace capture
