// MPEG-2 program streams and MP4 files past 4 GiB, written by the MPEG-2
// multiplexer and file writer and by the MP4 writer's muxer and file, each
// set up as a recording sets it up.
//
// A recording reaches 4 GiB in these formats only after many minutes: the
// MPEG-2 encoder's highest rate (80 Mbit/s) fills it in over seven, the MP4
// writer's H.264 encoder aims far lower. So pictures of noise are encoded
// once, every frame a key frame at the highest quality (about 3 MB each),
// and fed again and again with rising times, as fast as the file takes
// them, together with a looped sound track: the multiplexers see what a very
// long recording gives them, in about a minute. The file is then read as a
// player reads it.

#include "platform/media/categories.h"
#include "platform/media/filtergraph.h"
#include "platform/media/filtermakers.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/encoderparameters.h"
#include "recorder/engine/graphtoolkit.h"
#include "tests/support/largefiles.h"
#include "tests/support/mediaprobe.h"
#include "tests/support/programrunner.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

using namespace platform::media;
using testsupport::kFourGiB;

namespace {

// Past 4 GiB by this much: several seconds of frames lie beyond it.
constexpr qint64 kBeyond = qint64(400) << 20;
constexpr int kFramesPerSecond = 25;

// Frames of one encoded stream, held as buffers.
struct EncodedFrames {
    EncodedFrames() = default;
    EncodedFrames(const EncodedFrames&) = delete;
    EncodedFrames& operator=(const EncodedFrames&) = delete;
    ~EncodedFrames() {
        for (GstBuffer* b : buffers)
            gst_buffer_unref(b);
    }
    CapsRef caps;
    std::vector<GstBuffer*> buffers;
    qint64 bytes = 0;
};

// Encodes with ffmpeg into `file`, then splits the stream into frames with
// the parser of `parse` ("filesrc ! <parse> ! appsink").
bool encodeFrames(const QStringList& ffmpegArguments, const QString& file, const char* parse,
                  EncodedFrames& out, QString& why) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-nostdin", "-y"} +
                                               ffmpegArguments + QStringList{file});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        why = QStringLiteral("ffmpeg: ") + QString::fromUtf8(ffmpeg.readAllStandardError());
        return false;
    }
    const QByteArray description =
        QStringLiteral("filesrc location=\"%1\" ! %2 ! appsink name=out sync=false")
            .arg(file, QLatin1String(parse))
            .toUtf8();
    GError* error = nullptr;
    ElementRef pipeline = ElementRef::adopt(gst_parse_launch(description.constData(), &error));
    if (error) {
        why = QString::fromUtf8(error->message);
        g_error_free(error);
        return false;
    }
    ElementRef sink = ElementRef::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink.get()))) {
        if (!out.caps)
            out.caps = CapsRef::addRef(gst_sample_get_caps(sample));
        GstBuffer* b = gst_sample_get_buffer(sample);
        out.bytes += qint64(gst_buffer_get_size(b));
        out.buffers.push_back(gst_buffer_ref(b));
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (out.buffers.empty() || !out.caps) {
        why = QStringLiteral("no frames from %1").arg(file);
        return false;
    }
    return true;
}

// A source filter whose "Output" pin plays the frames again and again, each
// `frameTime` long, with rising times, until `total` has passed; then the
// stream ends.
class LoopedSource {
public:
    LoopedSource(const QString& name, const EncodedFrames& frames, GstClockTime frameTime,
                 GstClockTime total)
        : frames_(frames), frameTime_(frameTime), total_(total) {
        filter = Filter::create(name);
        GstElement* src = filter->addElement(makeElement("appsrc"));
        g_object_set(src, "caps", frames.caps.get(), "format", GST_FORMAT_TIME, "max-bytes",
                     guint64(64) << 20, nullptr);
        GstAppSrcCallbacks callbacks{};
        callbacks.need_data = [](GstAppSrc* appsrc, guint, gpointer self) {
            static_cast<LoopedSource*>(self)->pushNext(appsrc);
        };
        gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, this, nullptr);
        filter->addStaticPin(QStringLiteral("Output"), PinDirection::Output, src, "src");
    }
    LoopedSource(const LoopedSource&) = delete;
    LoopedSource& operator=(const LoopedSource&) = delete;

    bool ended() const { return ended_; }
    long long pushed() const { return pushed_; }

    FilterPtr filter;

private:
    // On the streaming thread.
    void pushNext(GstAppSrc* appsrc) {
        if (ended_)
            return;
        const GstClockTime at = GstClockTime(pushed_.load()) * frameTime_;
        if (at >= total_) {
            ended_ = true;
            gst_app_src_end_of_stream(appsrc);
            return;
        }
        GstBuffer* b = gst_buffer_copy(frames_.buffers[size_t(pushed_) % frames_.buffers.size()]);
        GST_BUFFER_PTS(b) = GST_BUFFER_DTS(b) = at;
        GST_BUFFER_DURATION(b) = frameTime_;
        ++pushed_;
        gst_app_src_push_buffer(appsrc, b);
    }

    const EncodedFrames& frames_;
    const GstClockTime frameTime_;
    const GstClockTime total_;
    std::atomic<long long> pushed_{0};
    std::atomic<bool> ended_{false};
};

// The MPEG-2 multiplexer and file writer with the parameters of an MPEG-2
// recording, the video on "Input0" and the sound on "Input1".
QString buildMpeg2(FilterGraph& graph, const QString& file, const FilterPtr& video,
                   const FilterPtr& audio) {
    const FilterPtr mux = recorder::AddFilterByName(&graph, CLSID_LegacyAmFilterCategory,
                                                    QStringLiteral("MainConcept MPEG Multiplexer"));
    const FilterPtr sink = recorder::AddFilterByName(&graph, CLSID_LegacyAmFilterCategory,
                                                     QStringLiteral("MainConcept Sink Filter"));
    if (!mux || !sink)
        return QStringLiteral("cannot install the multiplexer or the file writer");
    recorder::EncoderInputs inputs;
    inputs.protocol = 0;
    recorder::DvdValues dvd;
    if (!recorder::applyParameters(mux, recorder::mpegMuxParameters(inputs, dvd)) ||
        !recorder::applyParameters(sink, recorder::mpegSinkParameters()))
        return QStringLiteral("cannot configure the multiplexer or the file writer");
    if (FAILED(sink->query<FileSinkFilter>()->SetFileName(file)))
        return QStringLiteral("cannot name the file");
    if (FAILED(graph.AddFilter(video, QStringLiteral("Video"))) ||
        FAILED(graph.AddFilter(audio, QStringLiteral("Audio"))))
        return QStringLiteral("cannot add the sources");
    const auto join = [&](const FilterPtr& from, const char* out, const FilterPtr& to,
                          const char* in) {
        return !FAILED(
            graph.ConnectDirect(recorder::GetPin(from, PinDirection::Output, QLatin1String(out)),
                                recorder::GetPin(to, PinDirection::Input, QLatin1String(in))));
    };
    if (!join(video, "Output", mux, "Input0") || !join(audio, "Output", mux, "Input1") ||
        !join(mux, "Out", sink, "Input"))
        return QStringLiteral("cannot join the filters");
    return {};
}

// The MP4 writer's file end (its muxer and file) in a filter of its own,
// whose "Video" and "Audio" pins take the H.264 and AAC frames its encoders
// would give it.
QString buildMp4(FilterGraph& graph, const QString& file, const FilterPtr& video,
                 const FilterPtr& audio) {
    const FilterPtr writer = Filter::create(QStringLiteral("MP4 file end"));
    const Mp4FileEnd end = addMp4FileEnd(writer);
    if (!end.mux)
        return QStringLiteral("cannot make the MP4 muxer");
    writer->addRequestPin(QStringLiteral("Video"), PinDirection::Input, end.mux, "video_%u");
    writer->addRequestPin(QStringLiteral("Audio"), PinDirection::Input, end.mux, "audio_%u");
    if (FAILED(makeFileSinkInterface(end.sink)->SetFileName(file)))
        return QStringLiteral("cannot name the file");
    if (FAILED(graph.AddFilter(writer, QStringLiteral("MP4 Writer"))) ||
        FAILED(graph.AddFilter(video, QStringLiteral("Video"))) ||
        FAILED(graph.AddFilter(audio, QStringLiteral("Audio"))))
        return QStringLiteral("cannot add the filters");
    for (const auto& [source, pin] : {std::pair{video, "Video"}, std::pair{audio, "Audio"}})
        if (FAILED(graph.ConnectDirect(
                recorder::GetPin(source, PinDirection::Output, QStringLiteral("Output")),
                recorder::GetPin(writer, PinDirection::Input, QLatin1String(pin)))))
            return QStringLiteral("cannot join %1").arg(QLatin1String(pin));
    return {};
}

// Big-endian numbers of an ISO media file.
quint32 be32(const QByteArray& b, int at) {
    return qFromBigEndian<quint32>(b.constData() + at);
}
quint64 be64(const QByteArray& b, int at) {
    return qFromBigEndian<quint64>(b.constData() + at);
}

// The random-access index at the end of a fragmented MP4 file: for every
// track's entries, where their fragment ("moof") begins. Empty with `why`
// when the index cannot be read.
std::vector<quint64> fragmentOffsets(const QString& path, QString& why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot open the file");
        return {};
    }
    const qint64 size = f.size();
    f.seek(size - 16);
    const QByteArray mfro = f.read(16);
    if (mfro.size() != 16 || mfro.mid(4, 4) != "mfro") {
        why = QStringLiteral("no random-access index at the end");
        return {};
    }
    const qint64 mfraSize = be32(mfro, 12);
    f.seek(size - mfraSize);
    const QByteArray mfra = f.read(mfraSize);
    if (mfra.size() != mfraSize || mfra.mid(4, 4) != "mfra") {
        why = QStringLiteral("the index's size does not lead to it");
        return {};
    }
    std::vector<quint64> offsets;
    for (int at = 8; at + 8 <= mfra.size();) {
        const int boxSize = int(be32(mfra, at));
        if (boxSize < 8 || at + boxSize > mfra.size())
            break;
        if (mfra.mid(at + 4, 4) == "tfra") {
            const int version = quint8(mfra[at + 8]);
            const quint32 lengths = be32(mfra, at + 16);
            const int extra = int(((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3) + 3);
            const quint32 entries = be32(mfra, at + 20);
            int e = at + 24;
            for (quint32 i = 0; i < entries && e < at + boxSize; ++i) {
                // time, then the fragment's offset: 64 bits each in version 1
                offsets.push_back(version == 1 ? be64(mfra, e + 8) : be32(mfra, e + 4));
                e += (version == 1 ? 16 : 8) + extra;
            }
        }
        at += boxSize;
    }
    if (offsets.empty())
        why = QStringLiteral("the index lists no fragments");
    return offsets;
}

// Whether a box of the given type begins at `offset`.
bool boxAt(const QString& path, quint64 offset, const char* type) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(offset)))
        return false;
    return f.read(8).mid(4, 4) == type;
}

struct BigCase {
    const char* name;
    const char* extension;
    QStringList videoEncoding; // ffmpeg arguments
    const char* videoFile;
    const char* videoParse;
    QStringList audioEncoding;
    const char* audioFile;
    const char* audioParse;
    int samplesPerAudioFrame;
    QString (*build)(FilterGraph&, const QString&, const FilterPtr&, const FilterPtr&);
    const char* videoCodec;
    const char* audioCodec;
};

void PrintTo(const BigCase& c, std::ostream* os) {
    *os << c.name;
}

const QStringList kNoise = {
    "-f",        "lavfi", "-i", "nullsrc=s=1920x1080:r=25,geq=random(1)*255:128:128",
    "-frames:v", "25",    "-g", "1",
    "-bf",       "0"};
const QStringList kTone = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "2"};

class BigMuxing : public ::testing::TestWithParam<BigCase> {};

TEST_P(BigMuxing, FilesPastFourGibibytesPlayToTheEnd) {
    const BigCase& c = GetParam();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pellora-big-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString room = testsupport::roomFor(dir.path(), kFourGiB + kBeyond + (qint64(1) << 30));
    ASSERT_TRUE(room.isEmpty()) << room.toStdString();

    // The filters' table, and the media framework set up with it.
    FilterRegistry::instance();
    EncodedFrames video, audio;
    QString why;
    ASSERT_TRUE(encodeFrames(c.videoEncoding, dir.filePath(QLatin1String(c.videoFile)),
                             c.videoParse, video, why))
        << why.toStdString();
    ASSERT_TRUE(encodeFrames(c.audioEncoding, dir.filePath(QLatin1String(c.audioFile)),
                             c.audioParse, audio, why))
        << why.toStdString();
    int rate = 0;
    gst_structure_get_int(gst_caps_get_structure(audio.caps.get(), 0), "rate", &rate);
    ASSERT_GT(rate, 0);

    // Long enough for the video alone to pass 4 GiB by kBeyond.
    const double bytesPerFrame = double(video.bytes) / double(video.buffers.size());
    const int seconds =
        int(std::ceil(double(kFourGiB + kBeyond) / bytesPerFrame / kFramesPerSecond));
    const GstClockTime total = GstClockTime(seconds) * GST_SECOND;
    LoopedSource videoSource(QStringLiteral("Video"), video, GST_SECOND / kFramesPerSecond, total);
    LoopedSource audioSource(QStringLiteral("Audio"), audio,
                             gst_util_uint64_scale_int(GST_SECOND, c.samplesPerAudioFrame, rate),
                             total);

    const QString file = dir.filePath(QStringLiteral("big.") + QLatin1String(c.extension));
    const testsupport::RemovedAtEnd removed(file);
    QElapsedTimer clock;
    clock.start();
    {
        FilterGraph graph;
        ASSERT_EQ(c.build(graph, file, videoSource.filter, audioSource.filter), QString());
        ASSERT_EQ(graph.Run(), S_OK) << graph.lastError().toStdString();
        const bool fed = testsupport::waitUntil(
            [&] { return videoSource.ended() && audioSource.ended(); }, 280000);
        EXPECT_EQ(graph.Stop(), S_OK);
        ASSERT_TRUE(fed) << "frames taken: " << videoSource.pushed();
        EXPECT_EQ(graph.lastError(), QString());
    }
    const qint64 size = QFileInfo(file).size();
    std::printf("%s: %.2f GB of %d s written in %.1f s\n", c.name, double(size) / 1e9, seconds,
                double(clock.elapsed()) / 1000);
    ASSERT_GT(size, kFourGiB + kBeyond / 2);

    const testsupport::ProbeResult p = testsupport::probeFile(file);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_NEAR(p.duration, seconds, 0.5);
    ASSERT_TRUE(p.video() && p.audio());
    EXPECT_EQ(p.video()->codec, QLatin1String(c.videoCodec));
    EXPECT_EQ(p.audio()->codec, QLatin1String(c.audioCodec));
    EXPECT_EQ(p.video()->packets, videoSource.pushed()) << "every frame is found";
    EXPECT_EQ(p.audio()->packets, audioSource.pushed());

    const testsupport::TailDecode tail = testsupport::decodeTail(file);
    EXPECT_TRUE(tail.ok) << tail.errors.toStdString();
    EXPECT_GE(tail.videoFrames, kFramesPerSecond - 2) << "the last second decodes";
    EXPECT_GT(tail.audioFrames, 0) << "and its sound";

    if (QLatin1String(c.extension) == QLatin1String("mp4")) {
        // Players jump by the random-access index: its offsets past 4 GiB
        // need 64 bits, and each must lead to its fragment.
        const std::vector<quint64> offsets = fragmentOffsets(file, why);
        ASSERT_FALSE(offsets.empty()) << why.toStdString();
        EXPECT_GT(offsets.back(), quint64(kFourGiB));
        for (const quint64 at : offsets)
            ASSERT_TRUE(boxAt(file, at, "moof")) << "no fragment at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, BigMuxing,
    ::testing::Values(
        BigCase{"Mpeg2", "mpg",
                kNoise + QStringList{"-c:v", "mpeg2video", "-q:v", "1", "-qmin", "1"}, "noise.m2v",
                "mpegvideoparse", kTone + QStringList{"-c:a", "mp2", "-b:a", "192k"}, "tone.mp2",
                "mpegaudioparse", 1152, buildMpeg2, "mpeg2video", "mp2"},
        BigCase{"Mp4", "mp4",
                kNoise + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-qp", "1"},
                "noise.h264", "h264parse ! video/x-h264,stream-format=avc,alignment=au",
                kTone + QStringList{"-c:a", "aac", "-b:a", "128k"}, "tone.aac",
                "aacparse ! audio/mpeg,stream-format=raw", 1024, buildMp4, "h264", "aac"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
