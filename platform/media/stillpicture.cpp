// "ZovOve": the still-picture source. While its graph runs it writes one
// frame of the capture rectangle as a bitmap and passes its frames on to the
// output pin (for the snapshot window). The frames come from the capture
// back-end's still source.
#include "platform/media/stillpicture.h"

#include "platform/capture/capturebackend.h"
#include "platform/media/filtermakers.h"

#include <QDateTime>
#include <QDir>

namespace platform::media {

namespace {

// The rate the source takes pictures at while its graph runs.
constexpr int kStillFramesPerSecond = 5;

std::function<StillPictureJob()>& provider() {
    static std::function<StillPictureJob()> p;
    return p;
}

// Lets the first frame through and ends the branch when the next one comes,
// so the picture file is complete while the graph still runs.
GstPadProbeReturn firstFrameOnly(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    auto* frames = static_cast<int*>(data);
    if ((*frames)++ == 0)
        return GST_PAD_PROBE_OK;
    if (*frames == 2)
        gst_pad_push_event(pad, gst_event_new_eos());
    return GST_PAD_PROBE_DROP;
}

} // namespace

void setStillPictureProvider(std::function<StillPictureJob()> p) {
    provider() = std::move(p);
}

StillPictureJob currentStillPictureJob() {
    StillPictureJob job;
    if (provider())
        job = provider()();
    if (job.folder.isEmpty())
        job.folder = QDir::tempPath();
    return job;
}

FilterPtr makeStillSource(const FilterDescriptor& d) {
    const StillPictureJob job = currentStillPictureJob();
    FilterPtr f = Filter::create(d.friendlyName);
    GstElement* src = capture::captureBackend().makeStillSource(GST_BIN(f->bin()), job.area,
                                                                kStillFramesPerSecond);
    GstElement* tee = f->addElement(makeElement("tee"));
    GstElement* queue = f->addElement(makeElement("queue"));
    GstElement* convert = f->addElement(makeElement("videoconvert"));
    GstElement* bmp = f->addElement(makeElement("avenc_bmp"));
    GstElement* file = f->addElement(makeElement("filesink"));
    GstElement* out = f->addElement(makeElement("queue"));
    if (!linkChain({src, tee, queue, convert, bmp, file}) || !linkChain({tee, out}))
        return nullptr;
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    g_object_set(out, "leaky", 2, "max-size-buffers", 2u, nullptr);
    QDir().mkpath(job.folder);
    const QString name =
        QDir(job.folder)
            .filePath(QStringLiteral("Still %1.bmp")
                          .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd hh-mm-ss-zzz")));
    g_object_set(file, "location", name.toUtf8().constData(), "async", FALSE, nullptr);
    PadRef branch = PadRef::adopt(gst_element_get_static_pad(queue, "src"));
    gst_pad_add_probe(branch.get(), GST_PAD_PROBE_TYPE_BUFFER, firstFrameOnly, new int(0),
                      [](gpointer p) { delete static_cast<int*>(p); });
    f->addStaticPin(d.outputs.value(0), PinDirection::Output, out, "src");
    return f;
}

} // namespace platform::media
