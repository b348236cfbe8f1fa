// The video compressor category: the GStreamer video encoders present, under
// names a user recognises.
#include "platform/media/elementproperties.h"
#include "platform/media/filtermakers.h"

#include <QMap>

#include <algorithm>

namespace platform::media {

namespace {

// These are display names for common encoder factories. A factory not listed here falls back to
// its long-name metadata in installedVideoCodecs.
const QMap<QString, QString>& knownNames() {
    static const QMap<QString, QString> names = {
        {"avenc_msmpeg4", "Microsoft MPEG-4 Video Codec V3"},
        {"avenc_msmpeg4v2", "Microsoft MPEG-4 Video Codec V2"},
        {"avenc_mpeg4", "MPEG-4 Part 2 Video Codec"},
        {"x264enc", "H.264 Video Codec (x264)"},
        {"avenc_mjpeg", "Motion JPEG Video Codec"},
        {"jpegenc", "JPEG Image Codec"},
        {"avenc_huffyuv", "Huffyuv Lossless Video Codec"},
        {"avenc_ffvhuff", "FFV Huffyuv Lossless Video Codec"},
        {"avenc_ffv1", "FFV1 Lossless Video Codec"},
        {"vp8enc", "VP8 Video Codec"},
        {"vp9enc", "VP9 Video Codec"},
        {"theoraenc", "Theora Video Codec"},
        {"avenc_wmv1", "Windows Media Video 7 Codec"},
        {"avenc_wmv2", "Windows Media Video 8 Codec"},
        {"avenc_h263p", "H.263+ Video Codec"},
        {"avenc_dvvideo", "DV Video Codec"},
        {"avenc_cinepak", "Cinepak Codec"},
        {"avenc_flv", "Flash Video Codec"},
        {"avenc_zmbv", "Zip Motion Blocks Video Codec"},
    };
    return names;
}

// Encoders that cannot work here or need hardware.
bool usable(const QString& factory) {
    static const QStringList broken = {"avenc_mpeg1video", "avenc_mpeg2video"};
    if (broken.contains(factory))
        return false;
    // This is a prefix match, so "vaapih264enc" and "nvh264enc" both drop out, as does any other
    // factory whose name starts with "va".
    static const QStringList hardware = {"vaapi", "v4l2", "nv", "qsv", "msdk", "va", "omx"};
    for (const auto& h : hardware)
        if (factory.startsWith(h))
            return false;
    return true;
}

} // namespace

std::vector<VideoCodecEntry> installedVideoCodecs() {
    std::vector<VideoCodecEntry> codecs;
    // With GST_RANK_NONE as the minimum rank, every video encoder is listed, whatever its rank.
    GList* list = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_VIDEO_ENCODER,
                                                        GST_RANK_NONE);
    for (GList* l = list; l; l = l->next) {
        auto* factory = GST_ELEMENT_FACTORY(l->data);
        // The factory name, such as "x264enc", is also the key into knownNames and the element
        // that makeVideoCodec creates.
        const QString name = QString::fromUtf8(GST_OBJECT_NAME(factory));
        if (!usable(name) || name == QLatin1String("pelloramp2venc"))
            continue;
        QString friendly = knownNames().value(name);
        if (friendly.isEmpty())
            friendly = QString::fromUtf8(
                gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME));
        codecs.push_back({friendly, name});
    }
    // Frees the list and unrefs each factory in it.
    gst_plugin_feature_list_free(list);
    // Sorts case-insensitively by display name. std::sort is not stable, so entries with equal
    // names may come in any order.
    std::sort(codecs.begin(), codecs.end(), [](const auto& a, const auto& b) {
        return a.friendlyName.compare(b.friendlyName, Qt::CaseInsensitive) < 0;
    });
    return codecs;
}

// Returns nullptr when any element cannot be linked, and the partly built filter is then dropped
// along with `f`.
FilterPtr makeVideoCodec(const VideoCodecEntry& codec) {
    FilterPtr f = Filter::create(codec.friendlyName);
    // The videoconvert in front lets the encoder negotiate a raw format it accepts.
    GstElement* convert = f->addElement(makeElement("videoconvert"));
    GstElement* enc = f->addElement(makeElement(codec.factory.toUtf8().constData()));
    if (!linkChain({convert, enc}))
        return nullptr;
    GstElement* out = enc;
    if (codec.factory.startsWith(QLatin1String("avenc_"))) {
        // The libav wrapper moves times by 1000 hours; this puts them back.
        GstElement* fix = f->addElement(makeElement("identity"));
        if (!linkChain({enc, fix}))
            return nullptr;
        // With single-segment set, the identity element restamps buffers into one running-time
        // segment, which is what brings the shifted times back.
        g_object_set(fix, "single-segment", TRUE, nullptr);
        out = fix;
    }
    f->addStaticPin(QStringLiteral("Input"), PinDirection::Input, convert, "sink");
    f->addStaticPin(QStringLiteral("Output"), PinDirection::Output, out, "src");
    // Both dialogs work on the encoder itself, not on the converter in front or the identity
    // element behind it.
    f->addInterface(std::make_unique<ElementCompressDialogs>(enc));
    f->addInterface(std::make_unique<ElementPropertyPages>(enc));
    return f;
}

} // namespace platform::media
