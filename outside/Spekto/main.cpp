// Spekto: the speaker test. With "-test" it shows the default output's
// format, plays a short tone on the left channel and then on the right, and
// closes a few seconds later. Without it, it only shows the format.

#include "outside/common/standin.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "platform/media/gstref.h"
#include "platform/media/pulsedevices.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gst/gst.h>

namespace {

// Each tone lasts this long: with -test the left tone plays from the start to 1200 ms and the
// right one to 2400 ms, and the program quits at 5400 ms (2 × 1200 + 3000); without -test it shows
// the format for the same 5400 ms.
constexpr int kToneMs = 1200;

// Plays a tone on one side (-1 left, 1 right) until `stop` is called.
class SideTone {
public:
    // Builds the whole pipeline from one launch string; panorama -1.0 and 1.0 print as -1 and 1,
    // the two ends of audiopanorama's range.
    explicit SideTone(double panorama) {
        GError* error = nullptr;
        pipeline_ = platform::media::ElementRef::adopt(gst_parse_launch(
            QStringLiteral("audiotestsrc wave=sine freq=660 volume=0.5 ! audioconvert ! "
                           "audiopanorama panorama=%1 ! pulsesink client-name=Spekto")
                .arg(panorama)
                .toUtf8()
                .constData(),
            &error));
        // An error can come with a pipeline still built, so the error is traced and freed here,
        // and the pipeline, when there is one, is played anyway.
        if (error) {
            outside::traceLine(QString::fromUtf8(error->message));
            g_error_free(error);
        }
        if (pipeline_)
            gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    }
    // Brings the pipeline to the null state before the reference is released, which stops the
    // tone.
    ~SideTone() {
        if (pipeline_)
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }
    SideTone(const SideTone&) = delete;
    SideTone& operator=(const SideTone&) = delete;

private:
    platform::media::ElementRef pipeline_;
};

QString formatText() {
    platform::media::PulseSinkFormat sink;
    if (!platform::media::defaultPulseSink(sink))
        return QStringLiteral("No sound output found");
    return QStringLiteral("%1: %2 Hz, %3, %4")
        .arg(sink.description)
        .arg(sink.rate)
        .arg(sink.channels == 1   ? QStringLiteral("Mono")
             : sink.channels == 2 ? QStringLiteral("Stereo")
                                  : QStringLiteral("%1 channels").arg(sink.channels))
        .arg(sink.sampleFormat);
}

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "Spekto",
        "the speaker test: shows the output's format; with -test plays a tone left, then right",
        "usage: Spekto [-test]\n"
        "  -test  play the tone on each side"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    // GStreamer is set up before QApplication, so its own options are taken out of argv first, and
    // before any SideTone builds a pipeline.
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Speaker test"));
    auto* layout = new QVBoxLayout(&window);
    const QString format = formatText();
    auto* formatLabel = new QLabel(format, &window);
    auto* step = new QLabel(&window);
    layout->addWidget(formatLabel);
    layout->addWidget(step);
    window.show();
    outside::traceLine(QStringLiteral("format %1").arg(format));
    std::unique_ptr<SideTone> tone;
    if (QCoreApplication::arguments().contains(QStringLiteral("-test"))) {
        step->setText(QStringLiteral("Left speaker..."));
        tone = std::make_unique<SideTone>(-1.0);
        outside::traceLine(QStringLiteral("left"));
        // The lambdas capture main's locals by reference; those locals are still alive when the
        // timers fire, because the timers only fire inside app.exec() below.
        QTimer::singleShot(kToneMs, &window, [&] {
            step->setText(QStringLiteral("Right speaker..."));
            tone = std::make_unique<SideTone>(1.0);
            outside::traceLine(QStringLiteral("right"));
        });
        QTimer::singleShot(2 * kToneMs, &window, [&] {
            tone.reset();
            step->setText(QStringLiteral("Done"));
            outside::traceLine(QStringLiteral("done"));
        });
    }
    QTimer::singleShot(2 * kToneMs + 3000, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
