#pragma once
// Recording graphs for the media tests, built only through the graph
// toolkit by friendly names and pin names, a moving picture to record, and
// ffprobe's view of the result.

#include "platform/media/filtergraph.h"

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QWidget>

namespace mediatest {

// A frameless window whose picture changes every few milliseconds.
class MovingPicture : public QWidget {
public:
    explicit MovingPicture(const QRect& where);
    // Waits (handling events) until the window shows its moving picture.
    bool waitUntilShown();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int frame_ = 0;
};

// Keeps the Qt event loop running for `ms`.
void pump(int ms);

enum class Format { Mpeg2, Avi, Mp4 };
const char* formatName(Format f);
QString extension(Format f);

// Builds the graph for `format` into `graph`, writing `file`, capturing
// `rect`. Empty on success, otherwise the failing step.
QString buildRecordingGraph(platform::media::FilterGraph& graph, Format format, const QString& file,
                            const QRect& rect);

// ffprobe -show_format -show_streams as JSON; empty on failure.
QJsonObject probe(const QString& file);
// Stretches without a picture change of 0.4 s or more (ffmpeg freezedetect),
// in seconds: the one at the very start (the graph starting up), and the
// longest one after it.
struct Freezes {
    double atStart = 0;
    double longestLater = 0;
};
Freezes freezes(const QString& file);
// Time at which the last packet of a stream ("v:0", "a:0") ends, seconds.
double streamEnd(const QString& file, const QString& stream);
// Largest step between video packet times, seconds.
double largestVideoStep(const QString& file);

} // namespace mediatest
