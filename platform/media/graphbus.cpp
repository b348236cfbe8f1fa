/*
 * Implements the bus watch: a sync handler runs on whichever thread posts a message, records
 * end-of-stream and errors under the mutex, and wakes waiters through the condition variable. Each
 * error is also queued to the registered handler on its context's thread. Window-preparation
 * requests go straight to the owner's callback on the posting thread. reset clears the recorded
 * state before a new run.
 */
#include "platform/media/graphbus.h"

#include <gst/video/videooverlay.h>

#include <QMetaObject>

#include <chrono>

namespace platform::media {

GraphBus::GraphBus(GstElement* pipeline, WindowRequest onWindowRequest)
    : bus_(BusRef::adopt(gst_element_get_bus(pipeline))),
      onWindowRequest_(std::move(onWindowRequest)) {
    // Every message reaches the handler as it is posted, so no main loop is needed; `this` is the
    // user data, which is why the destructor removes the handler.
    gst_bus_set_sync_handler(bus_.get(), &GraphBus::onSync, this, nullptr);
}

GraphBus::~GraphBus() {
    // Removed first, so a late message cannot reach members that are being destroyed.
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

void GraphBus::reset() {
    std::lock_guard lock(mutex_);
    eos_ = false;
    error_ = false;
    lastError_.clear();
}

bool GraphBus::waitForEnd(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return eos_ || error_; });
}

bool GraphBus::waitForEos(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Only end-of-stream counts here: after an error alone, this waits out the full timeout.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return eos_; });
}

bool GraphBus::hadError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

QString GraphBus::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void GraphBus::setErrorHandler(QObject* context, std::function<void(const QString&)> handler) {
    std::lock_guard lock(mutex_);
    context_ = context;
    errorHandler_ = std::move(handler);
}

GstBusSyncReply GraphBus::onSync(GstBus*, GstMessage* msg, gpointer self) {
    static_cast<GraphBus*>(self)->handle(msg);
    // Everything is handled here; nothing piles up on the bus.
    gst_message_unref(msg);
    return GST_BUS_DROP;
}

void GraphBus::handle(GstMessage* msg) {
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_EOS: {
        std::lock_guard lock(mutex_);
        eos_ = true;
        cv_.notify_all();
        break;
    }
    case GST_MESSAGE_ERROR: {
        GError* err = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(msg, &err, &debug);
        GCharPtr debugText(debug);
        GCharPtr source(gst_object_get_path_string(GST_MESSAGE_SRC(msg)));
        const QString text = QStringLiteral("%1: %2").arg(
            QString::fromUtf8(source.get()), QString::fromUtf8(err ? err->message : ""));
        if (err)
            g_error_free(err);
        std::lock_guard lock(mutex_);
        error_ = true;
        lastError_ = text;
        cv_.notify_all();
        if (context_ && errorHandler_) {
            // The handler is copied under the lock, so the queued call keeps using it even if
            // setErrorHandler replaces it later; a destroyed context gives a null QPointer and
            // nothing is posted.
            auto handler = errorHandler_;
            QMetaObject::invokeMethod(
                context_.data(), [handler, text] { handler(text); }, Qt::QueuedConnection);
        }
        break;
    }
    case GST_MESSAGE_ELEMENT:
        // Other element messages are ignored.
        if (gst_is_video_overlay_prepare_window_handle_message(msg) && onWindowRequest_)
            onWindowRequest_(GST_ELEMENT(GST_MESSAGE_SRC(msg)));
        break;
    default:
        break;
    }
}

} // namespace platform::media
