#pragma once
// Which sound source the recorder is recording from now: the source of the
// newest recording stream that a named application holds on the sound
// server. The meter measures that source while such a stream exists, so a
// test recording of a microphone is judged by the microphone.
//
// One connection to the server, kept for the object's life; nothing runs on
// its own: poll() does the work that has arrived and returns at once. Used
// from one thread.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace meter {

// A recording stream on the server: its application, its number (a newer
// stream has a higher one) and the source it records from.
struct RecordingStream {
    QString application;
    unsigned index = 0;
    QString source;
};

// The source of the newest stream of `application`; empty when it has none.
inline QString followedSource(const std::vector<RecordingStream>& streams,
                              const QString& application) {
    const RecordingStream* newest = nullptr;
    for (const RecordingStream& s : streams)
        if (s.application == application && !s.source.isEmpty() &&
            (!newest || s.index > newest->index))
            newest = &s;
    return newest ? newest->source : QString();
}

class RecordedSourceWatch {
public:
    // `changed` is called from poll() with the followed source's name, or
    // an empty name when the application records nothing any more.
    RecordedSourceWatch(QString application, std::function<void(const QString&)> changed);
    ~RecordedSourceWatch();
    RecordedSourceWatch(const RecordedSourceWatch&) = delete;
    RecordedSourceWatch& operator=(const RecordedSourceWatch&) = delete;

    // Dispatches what the server sent; reconnects after the server went away.
    void poll();
    // The source followed now; empty when none.
    QString source() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace meter
