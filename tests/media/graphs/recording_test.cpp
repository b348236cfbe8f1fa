// Real recordings through the filter layer, checked with ffprobe: the
// MPEG-2 graph (screen → tee → encoder → multiplexer → sink, audio source →
// Layer II encoder) and the AVI graph (screen and audio → AVI Mux → File
// writer), straight and with a pause in the middle.
#include "mediagraphs.h"

#include "platform/media/categories.h"
#include "platform/media/filtergraph.h"
#include "platform/media/interfaces.h"
#include "platform/media/stillpicture.h"
#include "platform/mediaui/mediaui.h"
#include "recorder/engine/graphtoolkit.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <ctime>
#include <mutex>

using namespace platform::media;
using namespace mediatest;

namespace {

// The test picture and the captured region share this rectangle, so the recorded video must be
// exactly 320×240.
const QRect kArea(0, 0, 320, 240);
// Matches SetFrameRate(15) in buildRecordingGraph.
constexpr double kFrameStep = 1.0 / 15;

double cpuSeconds() {
    // std::clock counts processor time used by the whole process, so the figure includes the
    // graph's own threads.
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One recording variant: maxStart limits the file's start_time, and video and audio are the codec
// names ffprobe must report.
struct RecordingCase {
    Format format;
    bool pause;
    // Upper limit for the container's start_time.
    double maxStart; // seconds
    const char* video;
    const char* audio;
};

// How a case shows in test output.
void PrintTo(const RecordingCase& c, std::ostream* os) {
    *os << formatName(c.format) << (c.pause ? ", paused" : "");
}

// Each case gets a fresh temporary directory and a moving picture placed over kArea before the
// graph is built.
class Recording : public ::testing::TestWithParam<RecordingCase> {
protected:
    void SetUp() override {
        // Capture needs an X display; without DISPLAY the case is skipped rather than failed.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop (scripts/with-desktop)";
        ASSERT_TRUE(dir.isValid());
        // PELLORA_KEEP_MEDIA=1 keeps the recordings for a look afterwards.
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("PELLORA_KEEP_MEDIA"));
        picture = std::make_unique<MovingPicture>(kArea);
        // Gives the new window 300 ms to map and paint before recording starts.
        pump(300);
    }
    QTemporaryDir dir;
    std::unique_ptr<MovingPicture> picture;
};

TEST_P(Recording, FiveSecondsProbeCorrectly) {
    const RecordingCase& c = GetParam();
    const QString file = dir.filePath(QStringLiteral("rec.") + extension(c.format));
    FilterGraph graph;
    // An empty string means every filter was added and connected; otherwise the failing step
    // appears in the assertion output.
    ASSERT_EQ(buildRecordingGraph(graph, c.format, file, kArea), QString());

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // Time is measured around Run because starting the graph may block; runTook reports how long
    // it took.
    ASSERT_EQ(graph.Run(), S_OK) << graph.lastError().toStdString();
    const double runTook = wall.elapsed() / 1000.0;
    // Paused cases run for 1.5 s, pause for 2 s and run 3.5 s more, so both variants cover 5 s of
    // running time. That is why one duration limit of 5 ± 0.3 s fits both, as long as the pause is
    // left out of the file.
    if (c.pause) {
        pump(1500);
        ASSERT_EQ(graph.Pause(), S_OK);
        pump(2000);
        ASSERT_EQ(graph.Run(), S_OK);
        pump(3500);
    } else {
        pump(5000);
    }
    const double stopAt = wall.elapsed() / 1000.0;
    ASSERT_EQ(graph.Stop(), S_OK) << graph.lastError().toStdString();
    // Time spent inside Stop alone, separate from the recording time.
    const double stopTook = wall.elapsed() / 1000.0 - stopAt;
    const double cpu = cpuSeconds() - cpu0;
    EXPECT_EQ(graph.lastError(), QString());
    // A second Stop changes nothing.
    EXPECT_EQ(graph.Stop(), S_OK);

    // Complete as soon as Stop returned.
    const QJsonObject info = probe(file);
    // An empty format object means ffprobe could not read the file, so nothing after this can be
    // checked.
    const QJsonObject format = info["format"].toObject();
    ASSERT_FALSE(format.isEmpty()) << "ffprobe cannot read " << file.toStdString();
    // ffprobe writes these numbers as JSON strings, so they are read with toString and then
    // converted; a missing field gives 0.
    const double start = format["start_time"].toString().toDouble();
    const double duration = format["duration"].toString().toDouble();
    if (!dir.autoRemove())
        std::printf("  kept %s\n", qPrintable(file));
    // Adds the figures to gtest's XML report as well as printing them.
    RecordProperty("duration", QString::number(duration).toStdString());
    RecordProperty("start", QString::number(start).toStdString());
    RecordProperty("cpu", QString::number(cpu).toStdString());
    std::printf("%s%s: start %.3f s, duration %.3f s, CPU %.2f s over %.1f s "
                "(Run took %.2f s, Stop %.2f s)\n",
                formatName(c.format), c.pause ? " with pause" : "", start, duration, cpu,
                wall.elapsed() / 1000.0, runTook, stopTook);
    EXPECT_GE(start, 0.0);
    EXPECT_LE(start, c.maxStart);
    EXPECT_NEAR(duration, 5.0, 0.3);

    QStringList codecs;
    QList<double> starts;
    for (const auto& s : info["streams"].toArray()) {
        const QJsonObject stream = s.toObject();
        codecs << stream["codec_name"].toString();
        starts << stream["start_time"].toString().toDouble();
        // Only the video stream has width and height; both must equal the capture rectangle.
        if (stream["codec_type"] == "video") {
            EXPECT_EQ(stream["width"].toInt(), kArea.width());
            EXPECT_EQ(stream["height"].toInt(), kArea.height());
        }
    }
    EXPECT_TRUE(codecs.contains(c.video)) << codecs.join(",").toStdString();
    EXPECT_TRUE(codecs.contains(c.audio)) << codecs.join(",").toStdString();
    // Sound and picture in step: they start and end together.
    ASSERT_EQ(starts.size(), 2);
    EXPECT_NEAR(starts[0], starts[1], 0.1);
    const double videoEnd = streamEnd(file, "v:0"), audioEnd = streamEnd(file, "a:0");
    std::printf("  video ends %.3f s, audio ends %.3f s\n", videoEnd, audioEnd);
    // Both streams must end within 0.15 s of each other; pts plus duration of each stream's last
    // packet is compared.
    EXPECT_NEAR(videoEnd, audioEnd, 0.15);

    // The picture never stands still for long, and no stretch is missing.
    const Freezes still = freezes(file);
    // The startup freeze may last up to 1 s; any later stretch without change must be shorter than
    // freezedetect's 0.4 s window, so in practice none may be reported.
    EXPECT_LT(still.atStart, 1.0);
    EXPECT_LT(still.longestLater, 0.4);
    // 2.5 × 1/15 ≈ 0.167 s allows one dropped frame (a 0.133 s step) but not two (0.2 s).
    EXPECT_LE(largestVideoStep(file), 2.5 * kFrameStep);
}

// Six cases, each format straight and paused. MPEG-2 may start up to 0.6 s late, the others 0.1 s.
// The name generator gives names such as Mpeg2Paused.
INSTANTIATE_TEST_SUITE_P(
    Graphs, Recording,
    ::testing::Values(RecordingCase{Format::Mpeg2, false, 0.6, "mpeg2video", "mp2"},
                      RecordingCase{Format::Mpeg2, true, 0.6, "mpeg2video", "mp2"},
                      RecordingCase{Format::Avi, false, 0.1, "rawvideo", "pcm_s16le"},
                      RecordingCase{Format::Avi, true, 0.1, "rawvideo", "pcm_s16le"},
                      RecordingCase{Format::Mp4, false, 0.1, "h264", "aac"},
                      RecordingCase{Format::Mp4, true, 0.1, "h264", "aac"}),
    [](const auto& p) {
        return std::string(formatName(p.param.format)) + (p.param.pause ? "Paused" : "");
    });

// The named filter's output is rendered and run for one second; the provider must give exactly one
// picture, saved as a .bmp with the job's area size.
TEST(StillPicture, OneSecondOfTheGraphWritesOnePicture) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the test desktop";
    QTemporaryDir dir;
    const QRect area(10, 20, 200, 100);
    // The provider captures area and dir by reference, so it is cleared before they go out of
    // scope at the end of the test.
    setStillPictureProvider([&] { return StillPictureJob{area, dir.path()}; });
    FilterGraph graph;
    FilterPtr still = recorder::AddFilterByName(&graph, CLSID_LegacyAmFilterCategory, "ZovOve");
    ASSERT_NE(still, nullptr);
    ASSERT_EQ(graph.Render(recorder::GetPin(still, PinDirection::Output, "Output")), S_OK);
    // Only AutoShow is turned off here, so the window is not meant to appear during the run.
    graph.videoWindow().put_AutoShow(false);
    ASSERT_EQ(graph.Run(), S_OK);
    pump(1000);
    EXPECT_EQ(graph.Stop(), S_OK);
    setStillPictureProvider(nullptr);
    const QStringList pictures = QDir(dir.path()).entryList({"*.bmp"}, QDir::Files);
    // Exactly one picture, not one per frame, is expected from a one-second run.
    ASSERT_EQ(pictures.size(), 1);
    const QImage picture(dir.filePath(pictures[0]));
    EXPECT_EQ(picture.size(), area.size());
}

TEST(StillPicture, WindowShownDuringTheRunCarriesItsCaption) {
    // The renderer's own window comes from the program's widgets layer.
    platform::media::installMediaWindows();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the test desktop";
    QTemporaryDir dir;
    setStillPictureProvider([&] { return StillPictureJob{QRect(0, 0, 160, 120), dir.path()}; });
    FilterGraph graph;
    FilterPtr still = recorder::AddFilterByName(&graph, CLSID_LegacyAmFilterCategory, "ZovOve");
    ASSERT_NE(still, nullptr);
    ASSERT_EQ(graph.Render(recorder::GetPin(still, PinDirection::Output, "Output")), S_OK);
    VideoWindow& window = graph.videoWindow();
    // Position and size are set before Run; visibility and caption are set after it, while the
    // graph is running.
    window.put_Left(300);
    window.put_Top(50);
    window.put_Width(150);
    window.put_Height(100);
    ASSERT_EQ(graph.Run(), S_OK);
    window.put_AutoShow(true);
    window.put_Visible(true);
    window.put_Caption("Pellora Video - Snapshot");
    // Gives the window 700 ms to be created and named before the window tree is read.
    pump(700);
    QProcess tree;
    // xwininfo lists every window with its name in double quotes, so the quoted caption is
    // searched for in its output.
    tree.start("xwininfo", {"-root", "-tree"});
    tree.waitForFinished(5000);
    const QByteArray windows = tree.readAllStandardOutput();
    EXPECT_TRUE(windows.contains("\"Pellora Video - Snapshot\"")) << windows.toStdString();
    EXPECT_EQ(graph.Stop(), S_OK);
    // The provider is cleared so that the lambda holding dir does not outlive it.
    setStillPictureProvider(nullptr);
}

TEST(AudioSources, PulseSourcesWithTheirLinesAndFormat) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the test desktop (its sound server)";
    // The source list is filled in the same shared arrays that Builder::audioSource reads.
    ASSERT_TRUE(SUCCEEDED(recorder::ListCategoryFilters(CLSID_AudioInputDeviceCategory)));
    ASSERT_GT(recorder::CategoryFilterCount, 0);
    QString monitor;
    // If several names start with "Monitor of", the last one wins, because the loop keeps
    // overwriting.
    for (int i = 0; i < recorder::CategoryFilterCount; ++i)
        if (recorder::CategoryFilterNames[i].startsWith("Monitor of"))
            monitor = recorder::CategoryFilterNames[i];
    ASSERT_FALSE(monitor.isEmpty()) << "the test desktop plays into a sink with a monitor";
    FilterPtr source = recorder::FindFilterByFriendlyName(CLSID_AudioInputDeviceCategory, monitor);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(recorder::HasPropertyPages(source));
    // A monitor's one input line is the mix of what is played.
    ASSERT_EQ(recorder::EnumInputPins(source, PinDirection::Input), S_FALSE);
    ASSERT_EQ(recorder::InputPinCount, 1);
    EXPECT_EQ(recorder::InputPinNames[0], "Stereo Mix");
    auto mixer =
        recorder::GetPin(source, PinDirection::Input, "Stereo Mix")->query<AudioInputMixer>();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->put_Enable(true), S_OK);
    PinPtr capture = recorder::GetPin(source, PinDirection::Output, "Capture");
    ASSERT_NE(capture, nullptr);
    // The source's capture pin must report 44100 Hz, two channels and 16-bit samples.
    auto config = capture->query<StreamConfig>();
    ASSERT_NE(config, nullptr);
    StreamFormat format;
    ASSERT_EQ(config->GetFormat(format), S_OK);
    EXPECT_EQ(format.sampleRate, 44100);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
}

// Counts what the grabber shows it, on the streaming thread.
class CountingCallback : public SampleGrabberCB {
public:
    // Called on the streaming thread, so every counter is updated under the mutex. notIncreasing
    // counts times that are not strictly greater than the previous one, starting with the second
    // call. malformed counts a missing sample, a missing time, an end not after the start, or a
    // sample that is not a sync point.
    HRESULT SampleCB(double time, const MediaSample* s) override {
        std::lock_guard lock(mutex);
        if (count > 0 && time <= lastTime)
            ++notIncreasing;
        if (!s || !s->hasTime || s->end <= s->start || !s->syncPoint)
            ++malformed;
        lastTime = time;
        // Keeps only the length of the latest sample; a null sample records 0.
        length = s ? s->length : 0;
        ++count;
        return S_OK;
    }
    // Counts buffers the same way; a null or empty buffer counts as malformed.
    HRESULT BufferCB(double, const std::uint8_t* data, long size) override {
        std::lock_guard lock(mutex);
        if (!data || size <= 0)
            ++malformed;
        length = size;
        ++count;
        return S_OK;
    }
    std::mutex mutex;
    int count = 0, notIncreasing = 0, malformed = 0;
    long length = 0;
    double lastTime = 0;
};

TEST(SampleGrabber, CallsBackForEveryFrameWithItsTimes) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the test desktop";
    QTemporaryDir dir;
    FilterGraph graph;
    using recorder::AddFilterByName;
    using recorder::GetPin;
    FilterPtr screen = AddFilterByName(&graph, CLSID_VideoInputDeviceCategory, "UScreenCapture");
    FilterPtr grabber = AddFilterByName(&graph, CLSID_LegacyAmFilterCategory, "SampleGrabber");
    FilterPtr mux = AddFilterByName(&graph, CLSID_LegacyAmFilterCategory, "AVI Mux");
    FilterPtr sink = AddFilterByName(&graph, CLSID_LegacyAmFilterCategory, "File writer");
    ASSERT_TRUE(screen && grabber && mux && sink);
    // A small 64×48 region at 10 fps keeps the frame count easy to predict.
    screen->query<ScreenCaptureConfig>()->SetRegion(0, 0, 64, 48);
    screen->query<ScreenCaptureConfig>()->SetFrameRate(10);
    sink->query<FileSinkFilter>()->SetFileName(dir.filePath("grab.avi"));
    ASSERT_EQ(graph.ConnectDirect(GetPin(screen, PinDirection::Output, "Capture"),
                                  GetPin(grabber, PinDirection::Input, "Input")),
              S_OK);
    ASSERT_EQ(graph.ConnectDirect(GetPin(grabber, PinDirection::Output, "Output"),
                                  GetPin(mux, PinDirection::Input, "Input 01")),
              S_OK);
    ASSERT_EQ(graph.ConnectDirect(GetPin(mux, PinDirection::Output, "AVI Out"),
                                  GetPin(sink, PinDirection::Input, "Input")),
              S_OK);
    CountingCallback cb;
    auto grab = grabber->query<SampleGrabber>();
    ASSERT_EQ(grab->SetCallback(&cb, 0), S_OK);
    ASSERT_EQ(graph.Run(), S_OK);
    pump(1500);
    ASSERT_EQ(graph.Stop(), S_OK);
    grab->SetCallback(nullptr, 0);
    // Held while reading, because streaming-thread calls may still finish while the counters are
    // read.
    std::lock_guard lock(cb.mutex);
    // 10 fps for 1.5 s gives about 15 calls; ±2 allows for startup and stopping.
    EXPECT_NEAR(cb.count, 15, 2);
    EXPECT_EQ(cb.notIncreasing, 0);
    EXPECT_EQ(cb.malformed, 0);
    // 64 × 48 = 3072 bytes, at least one byte per pixel.
    EXPECT_GE(cb.length, 64 * 48); // a whole picture, in whatever format was agreed
}

// A graph that was built but never run must accept Stop twice, a Pause and another Stop, and must
// end up in the Stopped state.
TEST(GraphStop, WithoutRunAndTwiceIsHarmless) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the test desktop";
    QTemporaryDir dir;
    FilterGraph graph;
    ASSERT_EQ(buildRecordingGraph(graph, Format::Mpeg2, dir.filePath("never.mpg"), kArea),
              QString());
    EXPECT_EQ(graph.Stop(), S_OK);
    EXPECT_EQ(graph.Stop(), S_OK);
    EXPECT_EQ(graph.Pause(), S_OK);
    EXPECT_EQ(graph.Stop(), S_OK);
    EXPECT_EQ(graph.GetState(), GraphState::Stopped);
}

} // namespace
