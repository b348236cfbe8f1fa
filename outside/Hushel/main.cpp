// Hushel: plays silence into the default sound output while the recorder
// runs, so a loopback recording always has a running stream to follow. Owns
// the window title "Silence"; ends by itself when the recorder is gone (or
// after a day at the most), or on WM_CLOSE.

#include "outside/common/standin.h"
#include "platform/core/programinfo.h"

#include <QCoreApplication>

#include <gst/gst.h>

namespace {

// Owns the playing pipeline.
class SilencePlayer {
public:
    SilencePlayer() {
        GError* error = nullptr;
        pipeline_ = gst_parse_launch(
            "audiotestsrc wave=silence is-live=true ! audio/x-raw,rate=48000,channels=2 ! "
            "pulsesink client-name=Hushel",
            &error);
        if (error) {
            outside::traceLine(
                QStringLiteral("cannot play silence: %1").arg(QString::fromUtf8(error->message)));
            g_error_free(error);
        }
        if (pipeline_)
            gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    }
    ~SilencePlayer() {
        if (!pipeline_)
            return;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    SilencePlayer(const SilencePlayer&) = delete;
    SilencePlayer& operator=(const SilencePlayer&) = delete;

private:
    GstElement* pipeline_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "Hushel", "plays silence into the default sound output while the recorder runs",
        "usage: Hushel\n"
        "  (no switches; ends with the recorder or on a close request)"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    outside::StandIn standIn(QStringLiteral("Silence"));
    if (!standIn.ok())
        return 0; // one is playing already
    SilencePlayer player;
    standIn.endWithPeer(QStringLiteral("Pellora Video"));
    standIn.endAfter(24 * 3600);
    outside::traceLine(QStringLiteral("playing silence"));
    return app.exec();
}
