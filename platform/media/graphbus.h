#pragma once
// Watches a pipeline's bus without a main loop of its own: a sync handler
// (streaming threads) records end-of-stream and errors, wakes a waiting
// Stop, hands window requests of video sinks to the owner, and posts errors
// to the owner's thread through the Qt event loop when one runs.

#include "platform/media/gstref.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform::media {

class GraphBus {
public:
    // Called on the streaming thread when a video sink asks for its window.
    using WindowRequest = std::function<void(GstElement* sink)>;

    GraphBus(GstElement* pipeline, WindowRequest onWindowRequest);
    ~GraphBus();
    GraphBus(const GraphBus&) = delete;
    GraphBus& operator=(const GraphBus&) = delete;

    // Forgets an earlier end-of-stream and error (before Run).
    void reset();
    // Waits until end-of-stream or an error reached the pipeline; false on
    // time-out. Any thread but a streaming one.
    bool waitForEnd(int timeoutMs);
    // Waits until end-of-stream reached the pipeline, errors or not; false on
    // time-out.
    bool waitForEos(int timeoutMs);
    bool hadError() const;
    QString lastError() const;

    // Called on the owner's (main) thread for each error, while `context` lives.
    void setErrorHandler(QObject* context, std::function<void(const QString&)> handler);

private:
    static GstBusSyncReply onSync(GstBus* bus, GstMessage* msg, gpointer self);
    void handle(GstMessage* msg);

    BusRef bus_;
    WindowRequest onWindowRequest_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool eos_ = false;
    bool error_ = false;
    QString lastError_;
    QPointer<QObject> context_;
    std::function<void(const QString&)> errorHandler_;
};

} // namespace platform::media
