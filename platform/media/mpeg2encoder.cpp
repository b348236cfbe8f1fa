/*
 * Defines a GStreamer video encoder element that turns raw I420 pictures into an MPEG-2 elementary
 * stream through libavcodec. Properties are only stored on the instance; encSetFormat reads them
 * when it opens a fresh codec context for each negotiated input format, so a change takes effect
 * at the next negotiation. encHandleFrame passes each mapped picture to the codec without copying,
 * and drainPackets pairs each returned packet with the oldest pending frame. encFinish flushes the
 * codec at end of stream, and encStop and finalize free the codec state through closeCodec.
 */
#include "platform/media/mpeg2encoder.h"

#include <gst/video/gstvideoencoder.h>
#include <gst/video/video.h>

#include <algorithm>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace platform::media {

namespace {

// GObject instance layout: the parent must stay the first member, because the cast macro and
// GStreamer's own casts reinterpret the same pointer.
struct Mpeg2Enc {
    GstVideoEncoder parent;
    // Properties (read at set_format).
    gint bitrate;
    // Zero means no peak rate of its own; encSetFormat then sets a peak only in the DVD case.
    gint maxBitrate;
    // Used only when it is above zero and not above bitrate; otherwise it is ignored without
    // notice.
    gint minBitrate;
    gint gopSize;
    gboolean closedGop;
    gboolean intraVlc;
    gint profile;
    gint level;
    // Any value above 0 turns on the DVD rate and buffer limits; 3 is passed to the codec as
    // video_format 1, and any other positive value as 2.
    gint videoFormat;
    // Only 2 and 3 choose a display aspect; every other value gives square pixels.
    gint aspect;
    // Streaming state.
    AVCodecContext* ctx;
    // Reused for every picture and emptied after each send.
    AVFrame* frame;
    AVPacket* packet;
    // Reference to the negotiated input state; its video info maps each input buffer, and
    // closeCodec releases it.
    GstVideoCodecState* input;
    // Counts frames from 0 since the last negotiation; with time_base one frame long, this is the
    // pts the codec sees.
    gint64 nextPts;
};

struct Mpeg2EncClass {
    GstVideoEncoderClass parent_class;
};

// Property ids start after PROP_0 because GObject does not accept 0 as a property id.
enum {
    PROP_0,
    PROP_BITRATE,
    PROP_MAX_BITRATE,
    PROP_MIN_BITRATE,
    PROP_GOP,
    PROP_CLOSED_GOP,
    PROP_INTRA_VLC,
    PROP_PROFILE,
    PROP_LEVEL,
    PROP_VIDEO_FORMAT,
    PROP_ASPECT
};

GType mpeg2EncGetType();
// A plain cast with no type check.
#define PELLORA_MPEG2ENC(obj) (reinterpret_cast<Mpeg2Enc*>(obj))

// Filled in by classInit so that finalize can chain up to the parent's finalize.
gpointer parentClass = nullptr;

// The libav free functions set their pointers back to null, so calling this again on a closed
// encoder does nothing.
void closeCodec(Mpeg2Enc* self) {
    if (self->ctx)
        avcodec_free_context(&self->ctx);
    if (self->frame)
        av_frame_free(&self->frame);
    if (self->packet)
        av_packet_free(&self->packet);
    if (self->input) {
        gst_video_codec_state_unref(self->input);
        self->input = nullptr;
    }
}

// Hands every packet the codec has ready downstream, oldest frame first.
GstFlowReturn drainPackets(Mpeg2Enc* self) {
    auto* enc = GST_VIDEO_ENCODER(self);
    GstFlowReturn ret = GST_FLOW_OK;
    while (true) {
        int r = avcodec_receive_packet(self->ctx, self->packet);
        // EAGAIN means the codec needs more input, and EOF means it is fully drained after a
        // flush; neither is an error.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            GST_ELEMENT_ERROR(self, LIBRARY, ENCODE, ("MPEG-2 encoding failed"), (nullptr));
            return GST_FLOW_ERROR;
        }
        // Pairing packets with the oldest frame works because max_b_frames 0 keeps packets in
        // input order.
        GstVideoCodecFrame* frame = gst_video_encoder_get_oldest_frame(enc);
        // A packet with no frame left to carry it is dropped.
        if (!frame) {
            av_packet_unref(self->packet);
            continue;
        }
        // The packet's data is copied because the packet is unref'd and reused for the next
        // receive.
        frame->output_buffer = gst_buffer_new_memdup(self->packet->data, self->packet->size);
        if (self->packet->flags & AV_PKT_FLAG_KEY)
            GST_VIDEO_CODEC_FRAME_SET_SYNC_POINT(frame);
        av_packet_unref(self->packet);
        // finish_frame takes the frame reference from get_oldest_frame; a downstream error ends
        // the loop and is returned.
        ret = gst_video_encoder_finish_frame(enc, frame);
        if (ret != GST_FLOW_OK)
            break;
    }
    return ret;
}

// After stop, the next stream needs a new set_format before frames are accepted.
gboolean encStop(GstVideoEncoder* enc) {
    closeCodec(PELLORA_MPEG2ENC(enc));
    return TRUE;
}

constexpr int64_t kDvdPeakBitrate = 9800000;     // bit/s
constexpr int64_t kDvdVideoBufferBits = 1835008; // 112 x 16 kbit

// Runs on every input format negotiation and rebuilds the codec from scratch, so a format change
// never reuses the old context.
gboolean encSetFormat(GstVideoEncoder* enc, GstVideoCodecState* state) {
    auto* self = PELLORA_MPEG2ENC(enc);
    closeCodec(self);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec)
        return FALSE;
    self->ctx = avcodec_alloc_context3(codec);
    AVCodecContext* c = self->ctx;
    const GstVideoInfo& info = state->info;
    c->width = GST_VIDEO_INFO_WIDTH(&info);
    c->height = GST_VIDEO_INFO_HEIGHT(&info);
    int fpsN = GST_VIDEO_INFO_FPS_N(&info), fpsD = GST_VIDEO_INFO_FPS_D(&info);
    // A missing or variable frame rate such as 0/1 falls back to 25/1.
    if (fpsN <= 0 || fpsD <= 0) {
        fpsN = 25;
        fpsD = 1;
    }
    // time_base is the inverse of the frame rate, so one pts step is one frame: 30000/1001 fps
    // gives a time_base of 1001/30000.
    c->time_base = AVRational{fpsD, fpsN};
    c->framerate = AVRational{fpsN, fpsD};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = self->bitrate;
    // DVD video is MPEG-2 main profile at main level: a peak of at most
    // 9.8 Mbit/s and a video buffer of at most 1,835,008 bits, or players may
    // run dry. Other MPEG-2 takes half the peak rate as its buffer.
    const bool dvd = self->videoFormat > 0;
    if (self->maxBitrate > 0) {
        // The peak is never below the average. For example, a bitrate of 4,000,000 with a
        // max-bitrate of 3,000,000 gives a peak of 4,000,000 and, outside DVD, a buffer of
        // 2,000,000 bits; a DVD with a max-bitrate of 12,000,000 gives a peak of 9,800,000 and a
        // buffer of 1,835,008.
        int64_t peak = std::max<int64_t>(self->maxBitrate, self->bitrate);
        if (dvd)
            peak = std::min<int64_t>(peak, kDvdPeakBitrate);
        c->rc_max_rate = peak;
        c->rc_buffer_size =
            static_cast<int>(dvd ? std::min<int64_t>(kDvdVideoBufferBits, peak) : peak / 2);
    } else if (dvd) {
        // DVD without a max-bitrate of its own gets the full DVD peak and buffer. Outside DVD with
        // no max-bitrate, no peak or buffer is set at all.
        c->rc_max_rate = kDvdPeakBitrate;
        c->rc_buffer_size = kDvdVideoBufferBits;
    }
    // The average is capped as well, so it can never exceed the DVD peak.
    if (dvd)
        c->bit_rate = std::min<int64_t>(c->bit_rate, kDvdPeakBitrate);
    if (self->minBitrate > 0 && self->minBitrate <= self->bitrate)
        c->rc_min_rate = self->minBitrate;
    c->gop_size = self->gopSize;
    // This one-in, one-out order is what lets drainPackets match each packet to the oldest frame.
    c->max_b_frames = 0; // one frame in, one packet out
    // Large pictures are coded in slices on every core; small ones on one
    // thread, which costs the least.
    if (c->width >= 1280) {
        c->thread_type = FF_THREAD_SLICE;
        // The thread count is held between 1 and 8: 16 cores give 8, and an unknown count
        // (reported as 0) gives 1.
        c->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    } else {
        c->thread_count = 1;
    }
    if (self->closedGop)
        c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    // A profile or level of 0 leaves the codec's own choice.
    if (self->profile > 0)
        c->profile = self->profile;
    if (self->level > 0)
        c->level = self->level;
    c->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL; // lets odd frame rates through
    // The sample aspect is the display aspect times height over width: 720x576 at 4:3 gives 16/15,
    // and at 16:9 gives 64/45.
    switch (self->aspect) {
    case 2:
        c->sample_aspect_ratio = av_mul_q(AVRational{4, 3}, AVRational{c->height, c->width});
        break;
    case 3:
        c->sample_aspect_ratio = av_mul_q(AVRational{16, 9}, AVRational{c->height, c->width});
        break;
    default:
        c->sample_aspect_ratio = AVRational{1, 1};
        break;
    }
    AVDictionary* opts = nullptr;
    if (self->intraVlc)
        av_dict_set(&opts, "intra_vlc", "1", 0);
    // Closed groups of pictures rule out cuts at scene changes.
    if (self->closedGop)
        av_dict_set(&opts, "sc_threshold", "1000000000", 0);
    if (self->videoFormat > 0)
        av_dict_set_int(&opts, "video_format", self->videoFormat == 3 ? 1 : 2, 0);
    // avcodec_open2 consumes the options it recognises; the dictionary is freed afterwards either
    // way.
    int r = avcodec_open2(c, codec, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        char buf[128];
        av_strerror(r, buf, sizeof buf);
        GST_ELEMENT_ERROR(self, LIBRARY, INIT, ("Cannot open the MPEG-2 encoder: %s", buf),
                          (nullptr));
        // The state is freed, ctx is null again, and frames are refused until a later negotiation
        // succeeds.
        closeCodec(self);
        return FALSE;
    }
    self->frame = av_frame_alloc();
    self->packet = av_packet_alloc();
    // Kept so that encHandleFrame can map input buffers with the negotiated layout.
    self->input = gst_video_codec_state_ref(state);
    self->nextPts = 0;

    GstCaps* caps = gst_caps_new_simple("video/mpeg", "mpegversion", G_TYPE_INT, 2, "systemstream",
                                        G_TYPE_BOOLEAN, FALSE, nullptr);
    GstVideoCodecState* out = gst_video_encoder_set_output_state(enc, caps, state);
    // The output state is only needed for negotiation, so the returned reference is dropped at
    // once.
    gst_video_codec_state_unref(out);
    return gst_video_encoder_negotiate(enc);
}

GstFlowReturn encHandleFrame(GstVideoEncoder* enc, GstVideoCodecFrame* frame) {
    auto* self = PELLORA_MPEG2ENC(enc);
    // Frames are refused with NOT_NEGOTIATED until encSetFormat has opened the codec.
    if (!self->ctx) {
        gst_video_codec_frame_unref(frame);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    // The codec reads the picture where it lies: the mapping (which holds the
    // buffer) goes to the codec as a reference and is let go when it is done.
    auto* held = new GstVideoFrame;
    // A mapping failure drops the frame and stops the stream.
    if (!gst_video_frame_map(held, &self->input->info, frame->input_buffer, GST_MAP_READ)) {
        delete held;
        gst_video_codec_frame_unref(frame);
        return GST_FLOW_ERROR;
    }
    // The buffer covers the whole mapped frame. Its free callback unmaps and deletes the mapping
    // once the codec and this AVFrame have both let go, so the input buffer stays mapped exactly
    // as long as the codec may read it.
    AVBufferRef* ref = av_buffer_create(
        static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(held, 0)),
        static_cast<size_t>(GST_VIDEO_FRAME_SIZE(held)),
        [](void* opaque, uint8_t*) {
            auto* mapped = static_cast<GstVideoFrame*>(opaque);
            gst_video_frame_unmap(mapped);
            delete mapped;
        },
        held, AV_BUFFER_FLAG_READONLY);
    // When wrapping fails no callback will ever run, so the mapping is released here.
    if (!ref) {
        gst_video_frame_unmap(held);
        delete held;
        gst_video_codec_frame_unref(frame);
        return GST_FLOW_ERROR;
    }
    AVFrame* f = self->frame;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = self->ctx->width;
    f->height = self->ctx->height;
    f->buf[0] = ref;
    // I420 has exactly three planes, which matches the YUV420P format the codec was opened with.
    for (int i = 0; i < 3; ++i) {
        f->data[i] = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(held, i));
        f->linesize[i] = GST_VIDEO_FRAME_PLANE_STRIDE(held, i);
    }
    // GStreamer timestamps stay on the codec frame, so the codec only sees a frame count.
    f->pts = self->nextPts++;
    f->pict_type =
        GST_VIDEO_CODEC_FRAME_IS_FORCE_KEYFRAME(frame) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    int r = avcodec_send_frame(self->ctx, f);
    // Drops this AVFrame's reference to the wrapped buffer; if the codec kept the picture, the
    // codec holds its own reference.
    av_frame_unref(f);
    // The base class still holds the frame as pending, so drainPackets can get it back as the
    // oldest frame.
    gst_video_codec_frame_unref(frame);
    if (r < 0) {
        GST_ELEMENT_ERROR(self, LIBRARY, ENCODE, ("MPEG-2 encoding failed"), (nullptr));
        return GST_FLOW_ERROR;
    }
    return drainPackets(self);
}

// Drains at end of stream: a null frame tells the codec to emit whatever it still holds, and
// flush_buffers then lets it take new frames for a following stream.
GstFlowReturn encFinish(GstVideoEncoder* enc) {
    auto* self = PELLORA_MPEG2ENC(enc);
    if (!self->ctx)
        return GST_FLOW_OK;
    avcodec_send_frame(self->ctx, nullptr);
    GstFlowReturn ret = drainPackets(self);
    avcodec_flush_buffers(self->ctx);
    return ret;
}

// Values are only stored here; the codec picks them up at the next encSetFormat.
void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = PELLORA_MPEG2ENC(object);
    switch (id) {
    case PROP_BITRATE:
        self->bitrate = g_value_get_int(value);
        break;
    case PROP_MAX_BITRATE:
        self->maxBitrate = g_value_get_int(value);
        break;
    case PROP_MIN_BITRATE:
        self->minBitrate = g_value_get_int(value);
        break;
    case PROP_GOP:
        self->gopSize = g_value_get_int(value);
        break;
    case PROP_CLOSED_GOP:
        self->closedGop = g_value_get_boolean(value);
        break;
    case PROP_INTRA_VLC:
        self->intraVlc = g_value_get_boolean(value);
        break;
    case PROP_PROFILE:
        self->profile = g_value_get_int(value);
        break;
    case PROP_LEVEL:
        self->level = g_value_get_int(value);
        break;
    case PROP_VIDEO_FORMAT:
        self->videoFormat = g_value_get_int(value);
        break;
    case PROP_ASPECT:
        self->aspect = g_value_get_int(value);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

// Returns the stored values, not the ones the codec uses, which can differ, for example when the
// DVD cap lowers the bitrate.
void getProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = PELLORA_MPEG2ENC(object);
    switch (id) {
    case PROP_BITRATE:
        g_value_set_int(value, self->bitrate);
        break;
    case PROP_MAX_BITRATE:
        g_value_set_int(value, self->maxBitrate);
        break;
    case PROP_MIN_BITRATE:
        g_value_set_int(value, self->minBitrate);
        break;
    case PROP_GOP:
        g_value_set_int(value, self->gopSize);
        break;
    case PROP_CLOSED_GOP:
        g_value_set_boolean(value, self->closedGop);
        break;
    case PROP_INTRA_VLC:
        g_value_set_boolean(value, self->intraVlc);
        break;
    case PROP_PROFILE:
        g_value_set_int(value, self->profile);
        break;
    case PROP_LEVEL:
        g_value_set_int(value, self->level);
        break;
    case PROP_VIDEO_FORMAT:
        g_value_set_int(value, self->videoFormat);
        break;
    case PROP_ASPECT:
        g_value_set_int(value, self->aspect);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

// Frees any codec state left over when the element is destroyed without stopping, then chains to
// the parent.
void finalize(GObject* object) {
    closeCodec(PELLORA_MPEG2ENC(object));
    G_OBJECT_CLASS(parentClass)->finalize(object);
}

// GObject enforces the min and max given here on every set. STATIC_STRINGS requires name and blurb
// to outlive the class, which string literals do.
void intProp(GObjectClass* klass, guint id, const char* name, const char* blurb, int min, int max,
             int def) {
    g_object_class_install_property(
        klass, id,
        g_param_spec_int(name, name, blurb, min, max, def,
                         static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

void boolProp(GObjectClass* klass, guint id, const char* name, const char* blurb, bool def) {
    g_object_class_install_property(
        klass, id,
        g_param_spec_boolean(name, name, blurb, def,
                             static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

void classInit(gpointer klassPtr, gpointer) {
    parentClass = g_type_class_peek_parent(klassPtr);
    auto* gobject = G_OBJECT_CLASS(klassPtr);
    auto* element = GST_ELEMENT_CLASS(klassPtr);
    auto* venc = GST_VIDEO_ENCODER_CLASS(klassPtr);
    gobject->set_property = setProperty;
    gobject->get_property = getProperty;
    gobject->finalize = finalize;
    // This default must match the value instanceInit writes directly, since the instance does not
    // read defaults from the specs.
    intProp(gobject, PROP_BITRATE, "bitrate", "Average bit rate (bit/s)", 100000, 80000000,
            4000000);
    intProp(gobject, PROP_MAX_BITRATE, "max-bitrate", "Maximum bit rate (bit/s), 0 for none", 0,
            80000000, 0);
    intProp(gobject, PROP_MIN_BITRATE, "min-bitrate", "Minimum bit rate (bit/s), 0 for none", 0,
            80000000, 0);
    intProp(gobject, PROP_GOP, "gop-size", "Frames from one key frame to the next", 1, 300, 15);
    boolProp(gobject, PROP_CLOSED_GOP, "closed-gop", "Closed groups of pictures", false);
    boolProp(gobject, PROP_INTRA_VLC, "intra-vlc", "Alternative table for intra blocks", false);
    intProp(gobject, PROP_PROFILE, "profile", "MPEG-2 profile code (1 high, 4 main), 0 automatic",
            0, 5, 0);
    intProp(gobject, PROP_LEVEL, "level", "MPEG-2 level code (4 high, 6 high 1440, 8 main)", 0, 10,
            0);
    intProp(gobject, PROP_VIDEO_FORMAT, "video-format",
            "Source video format (3 PAL, 4 NTSC, 0 unspecified)", 0, 4, 0);
    intProp(gobject, PROP_ASPECT, "aspect", "Display aspect (0 square pixels, 2 4:3, 3 16:9)", 0, 3,
            0);

    // The sink accepts only I420, matching the three planes encHandleFrame hands to the codec.
    static GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
        "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
        GST_STATIC_CAPS("video/x-raw, format=(string)I420, width=(int)[16,4096], "
                        "height=(int)[16,4096], framerate=(fraction)[1/1,120/1]"));
    static GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
        "src", GST_PAD_SRC, GST_PAD_ALWAYS,
        GST_STATIC_CAPS("video/mpeg, mpegversion=(int)2, systemstream=(boolean)false"));
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    gst_element_class_set_static_metadata(element, "MPEG-2 video encoder", "Codec/Encoder/Video",
                                          "MPEG-2 elementary video stream through libavcodec",
                                          "Pellora Video Capture");
    // These four callbacks connect the base class's negotiation, streaming, draining and stopping
    // to the functions above.
    venc->set_format = encSetFormat;
    venc->handle_frame = encHandleFrame;
    venc->finish = encFinish;
    venc->stop = encStop;
}

void instanceInit(GTypeInstance* instance, gpointer) {
    auto* self = PELLORA_MPEG2ENC(instance);
    // These defaults repeat those installed in classInit.
    self->bitrate = 4000000;
    self->maxBitrate = 0;
    self->minBitrate = 0;
    self->gopSize = 15;
    self->closedGop = FALSE;
    self->intraVlc = FALSE;
    self->profile = 0;
    self->level = 0;
    self->videoFormat = 0;
    self->aspect = 0;
    self->ctx = nullptr;
    self->frame = nullptr;
    self->packet = nullptr;
    self->input = nullptr;
    self->nextPts = 0;
}

GType mpeg2EncGetType() {
    static GType type = 0;
    // g_once_init_enter lets exactly one thread register the type; the others wait and then read
    // the stored result.
    if (g_once_init_enter(&type)) {
        GTypeInfo info{};
        info.class_size = sizeof(Mpeg2EncClass);
        info.class_init = classInit;
        info.instance_size = sizeof(Mpeg2Enc);
        info.instance_init = instanceInit;
        GType t = g_type_register_static(GST_TYPE_VIDEO_ENCODER, "PelloraMpeg2Enc", &info,
                                         static_cast<GTypeFlags>(0));
        g_once_init_leave(&type, t);
    }
    return type;
}

} // namespace

// The static makes this a single registration attempt for the process; later calls return the
// first result, even if it was false. Rank NONE keeps the element out of automatic plugging, so it
// is used only when created by name.
bool registerMpeg2Encoder() {
    static const bool ok =
        gst_element_register(nullptr, kMpeg2EncoderFactory, GST_RANK_NONE, mpeg2EncGetType());
    return ok;
}

} // namespace platform::media
