// Tuldra: the level meter. A small window with one bar per channel showing
// the level of the sound source the recorder records from (the source of its
// newest recording stream, so the audio test is judged by the source it
// tests), or, while the recorder records nothing, of what the default sound
// output plays (its monitor). Measured with GStreamer's level element ten
// times a second; every reading is posted to the panel "Tarvo" as "update
// Tarvo" (left + 88, right + 88). "Tarvo message" (5, volume 0..100) sets the
// default output's volume. Owns the window title "Tuldra"; ends on WM_CLOSE
// or when the recorder is gone.

#include "outside/Tuldra/levelscale.h"
#include "outside/Tuldra/recordedsource.h"
#include "outside/common/standin.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "platform/media/gstref.h"
#include "platform/media/pulsedevices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <gst/gst.h>

namespace {

using platform::media::BusRef;
using platform::media::ElementRef;
using platform::media::MessageRef;

constexpr qint64 kLevelOffset = 88;
// The client name the recorder's sound sources record under.
const QString kRecorderClient = QStringLiteral("Pellora Video Capture");
constexpr int kVolumeCommand = 5;

// Peaks of the first two channels (a mono stream counts twice).
bool readPeaks(const GstStructure* s, double& left, double& right) {
    const GValue* peaks = gst_structure_get_value(s, "peak");
    if (!peaks || !G_VALUE_HOLDS_BOXED(peaks))
        return false;
    const auto* array = static_cast<const GValueArray*>(g_value_get_boxed(peaks));
    if (!array || array->n_values == 0 || !G_VALUE_HOLDS_DOUBLE(&array->values[0]))
        return false;
    left = g_value_get_double(&array->values[0]);
    right = array->n_values > 1 && G_VALUE_HOLDS_DOUBLE(&array->values[1])
                ? g_value_get_double(&array->values[1])
                : left;
    return true;
}

class LevelMeter : public QWidget {
public:
    explicit LevelMeter(bool mini) {
        setWindowTitle(QStringLiteral("Tuldra"));
        auto* layout = new QHBoxLayout(this);
        for (QProgressBar** bar : {&left_, &right_}) {
            *bar = new QProgressBar(this);
            (*bar)->setOrientation(Qt::Vertical);
            (*bar)->setRange(0, 100);
            (*bar)->setTextVisible(false);
            layout->addWidget(*bar);
        }
        resize(mini ? QSize(60, 120) : QSize(120, 240));
        poll_.setInterval(50);
        connect(&poll_, &QTimer::timeout, this, [this] { readBus(); });
    }
    ~LevelMeter() override {
        poll_.stop();
        watch_.reset();
        stop();
    }

    // Measures `source`, or the default output's monitor when it is empty.
    bool start(const QString& source = QString()) {
        QString device = source;
        if (device.isEmpty()) {
            platform::media::PulseSinkFormat sink;
            device = platform::media::defaultPulseSink(sink) ? sink.monitorSource
                                                             : QStringLiteral("@DEFAULT_MONITOR@");
        }
        if (pipeline_ && device == device_)
            return true; // measured already
        stop();
        ElementRef pipeline = ElementRef::adopt(gst_pipeline_new("meter"));
        ElementRef src = platform::media::makeElement("pulsesrc");
        ElementRef level = platform::media::makeElement("level");
        ElementRef fake = platform::media::makeElement("fakesink");
        if (!pipeline || !src || !level || !fake)
            return false;
        g_object_set(src.get(), "device", device.toUtf8().constData(), "client-name", "Tuldra",
                     nullptr);
        g_object_set(level.get(), "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE,
                     nullptr);
        g_object_set(fake.get(), "sync", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(pipeline.get()), src.get(), level.get(), fake.get(), nullptr);
        if (!gst_element_link_many(src.get(), level.get(), fake.get(), nullptr))
            return false;
        bus_ = BusRef::adopt(gst_element_get_bus(pipeline.get()));
        if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
            bus_.reset();
            outside::traceLine(QStringLiteral("cannot measure %1").arg(device));
            return false;
        }
        pipeline_ = std::move(pipeline);
        device_ = device;
        outside::traceLine(QStringLiteral("measuring %1").arg(device));
        return true;
    }

    // Follows the recorder's recording streams from now on. An empty name:
    // the recording ended, and the output is measured again.
    void followRecorder() {
        auto follow = [this](const QString& source) { start(source); };
        watch_ = std::make_unique<meter::RecordedSourceWatch>(kRecorderClient, follow);
        poll_.start();
    }

private:
    void stop() {
        if (pipeline_)
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        pipeline_.reset();
        bus_.reset();
        device_.clear();
    }

    void readBus() {
        if (watch_)
            watch_->poll();
        while (bus_) {
            MessageRef msg = MessageRef::adopt(gst_bus_pop_filtered(
                bus_.get(), GstMessageType(GST_MESSAGE_ELEMENT | GST_MESSAGE_ERROR)));
            if (!msg)
                return;
            if (GST_MESSAGE_TYPE(msg.get()) == GST_MESSAGE_ERROR) {
                outside::traceLine(QStringLiteral("measuring %1 failed").arg(device_));
                stop();
                return;
            }
            const GstStructure* s = gst_message_get_structure(msg.get());
            double l = 0, r = 0;
            if (!s || !gst_structure_has_name(s, "level") || !readPeaks(s, l, r))
                continue;
            const int left = meter::levelFromPeakDb(l), right = meter::levelFromPeakDb(r);
            left_->setValue(left);
            right_->setValue(right);
            platform::postMessage(QStringLiteral("Tarvo"), updateTarvo_, left + kLevelOffset,
                                  right + kLevelOffset);
        }
    }

    QProgressBar* left_ = nullptr;
    QProgressBar* right_ = nullptr;
    ElementRef pipeline_;
    BusRef bus_;
    QString device_; // the source measured now
    std::unique_ptr<meter::RecordedSourceWatch> watch_;
    QTimer poll_;
    const platform::MessageId updateTarvo_ =
        platform::registerWindowMessage(QStringLiteral("update Tarvo"));
};

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "Tuldra",
        "the level meter of what the recorder records, else of what the default sound output plays",
        "usage: Tuldra [mini_wnd]\n"
        "  mini_wnd  the small window the recorder starts"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    gst_init(&argc, &argv);
    QApplication app(argc, argv);
    outside::StandIn standIn(QStringLiteral("Tuldra"));
    if (!standIn.ok())
        return 0; // one is measuring already
    const platform::MessageId tarvoMessage =
        platform::registerWindowMessage(QStringLiteral("Tarvo message"));
    standIn.onMessage = [tarvoMessage](platform::MessageId message, qint64 wParam,
                                       qint64 lParam) -> qint64 {
        if (message != tarvoMessage || wParam != kVolumeCommand)
            return 0;
        const qint64 volume = std::clamp<qint64>(lParam, 0, 100);
        const bool set = platform::media::setDefaultSinkVolume(double(volume) / 100.0);
        outside::traceLine(QStringLiteral("volume %1%2").arg(volume).arg(set ? "" : " refused"));
        return set ? 1 : 0;
    };
    const bool mini = QCoreApplication::arguments().contains(QStringLiteral("mini_wnd"));
    LevelMeter meter(mini);
    if (!meter.start())
        outside::traceLine(QStringLiteral("cannot measure the sound output"));
    meter.followRecorder();
    meter.show();
    standIn.endWithPeer(QStringLiteral("Pellora Video"));
    return app.exec();
}
