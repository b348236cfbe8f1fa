// The recorder's screen and still sources made through a capture back-end
// other than X11: a fake one over videotestsrc, handed over the way the
// program hands its own at start. The filters take everything that reads
// the screen from the back-end (the elements the registry checks, the
// settings, the pictures), and the pictures run through the rest of the
// chain as they do on X11.
#include "platform/capture/capturebackend.h"
#include "platform/media/categories.h"
#include "platform/media/filtergraph.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "platform/media/stillpicture.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <mutex>
#include <ostream>

using namespace platform::capture;
using namespace platform::media;

namespace platform::capture {

// Defined in platform::capture so that gtest finds it by argument-dependent lookup when an
// EXPECT_PRED2 on ScreenSourceSettings fails.
void PrintTo(const ScreenSourceSettings& s, std::ostream* os) {
    *os << "area " << s.area.x() << "," << s.area.y() << " " << s.area.width() << "x"
        << s.area.height() << " window " << s.window << " " << s.framesPerSecond << " fps"
        << (s.pointer ? " pointer" : "");
}

} // namespace platform::capture

namespace {

// A field-by-field comparison of all four settings, used with EXPECT_PRED2.
bool sameSettings(const ScreenSourceSettings& a, const ScreenSourceSettings& b) {
    return a.area == b.area && a.window == b.window && a.framesPerSecond == b.framesPerSecond &&
           a.pointer == b.pointer;
}

// The size of the fake screen.
const QRect kScreen(0, 0, 320, 240);

// videotestsrc → capsfilter: pictures of the area's size at the rate asked.
class FakeSource : public ScreenSource {
public:
    // applied refers to the back-end's record, so a FakeSource must not outlive its FakeBackend.
    FakeSource(GstElement* src, GstElement* caps, std::vector<ScreenSourceSettings>& applied)
        : src_(src), caps_(caps), applied_(applied) {}
    GstElement* output() const override { return caps_; }
    // Records the settings, then sets the caps. An empty area keeps the last size, which starts at
    // the fake screen's 320x240. For example, a 64x48 area at 10 becomes BGRx 64x48 at 10/1. The
    // window and pointer are only recorded.
    void apply(const ScreenSourceSettings& s) override {
        applied_.push_back(s);
        if (!s.area.isEmpty())
            size_ = s.area.size();
        GstCaps* caps =
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                size_.width(), "height", G_TYPE_INT, size_.height(), "framerate",
                                GST_TYPE_FRACTION, s.framesPerSecond, 1, nullptr);
        g_object_set(caps_, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }

private:
    GstElement* src_;
    GstElement* caps_;
    std::vector<ScreenSourceSettings>& applied_;
    QSize size_ = kScreen.size();
};

class FakeBackend : public CaptureBackend {
public:
    QString name() const override { return QStringLiteral("Fake"); }
    // Reports every feature except WindowCapture, which follows followsWindows.
    bool supports(CaptureFeature feature) const override {
        return feature != CaptureFeature::WindowCapture || followsWindows;
    }
    QStringList elementFactories() const override { return {"videotestsrc", "capsfilter"}; }
    std::unique_ptr<ScreenSource> makeScreenSource(GstBin* bin) override {
        // The elements are added to the caller's bin, which owns them from then on. If linking
        // fails, both are already in the bin when nullptr is returned.
        GstElement* src = gst_element_factory_make("videotestsrc", nullptr);
        GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
        if (!src || !caps)
            return nullptr;
        // Live, so videotestsrc produces pictures in real time at the caps' rate instead of as
        // fast as it can.
        g_object_set(src, "is-live", TRUE, nullptr);
        gst_bin_add_many(bin, src, caps, nullptr);
        if (!gst_element_link(src, caps))
            return nullptr;
        return std::make_unique<FakeSource>(src, caps, applied);
    }
    // Reuses the screen-source path with window 0 and the pointer on. The FakeSource wrapper is
    // destroyed on return, while its elements stay in the bin, and the caps filter is handed back
    // as the output.
    GstElement* makeStillSource(GstBin* bin, const QRect& area, int framesPerSecond) override {
        std::unique_ptr<ScreenSource> source = makeScreenSource(bin);
        if (!source)
            return nullptr;
        source->apply({area, 0, framesPerSecond, true});
        return source->output();
    }
    std::unique_ptr<ScreenCopier> makeCopier() override { return nullptr; }

    bool followsWindows = true;
    // A test reads back() of this record to see what the filters asked the back-end for.
    std::vector<ScreenSourceSettings> applied; // every set-up a source was given, in order
};

// The fake, handed over once for the whole process.
FakeBackend& fake() {
    // Runs once, on the first call. The handover must come before anything in the process calls
    // captureBackend(), or useCaptureBackend returns false. Ownership moves to the process's
    // back-end, so only a raw pointer is kept here.
    static FakeBackend* backend = [] {
        auto made = std::make_unique<FakeBackend>();
        FakeBackend* kept = made.get();
        EXPECT_TRUE(useCaptureBackend(std::move(made)));
        return kept;
    }();
    return *backend;
}

class FakeCapture : public ::testing::Test {
protected:
    // The fake lives for the whole process, so each test resets its window flag and clears its
    // record. Calling fake() first also hands the fake over before the registry is reached here.
    void SetUp() override {
        fake().followsWindows = true;
        fake().applied.clear();
        ASSERT_TRUE(FilterRegistry::instance().ready());
    }
};

// Lets the graph run while the main thread keeps processing Qt events. PreciseTimer keeps the wait
// close to ms.
void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(FakeCapture, TheBackendHandedOverStays) {
    EXPECT_FALSE(useCaptureBackend(chooseCaptureBackend(SessionKind::X11)));
    EXPECT_EQ(&captureBackend(), &fake());
    EXPECT_EQ(captureBackend().name(), QStringLiteral("Fake"));
}

// The screen filters' descriptors must list the back-end's factories first, and must not list
// ximagesrc. seen confirms that every one of the three names was found. An empty refused() for
// videotestsrc means the registry rejected no entry that names it.
TEST_F(FakeCapture, TheRegistryChecksTheBackendsElements) {
    const QStringList screenFilters{"UScreenCapture", "ScrCap BCK", "ZovOve"};
    int seen = 0;
    for (const FilterDescriptor& d : builtInFilters()) {
        if (!screenFilters.contains(d.friendlyName))
            continue;
        SCOPED_TRACE(d.friendlyName.toStdString());
        ++seen;
        EXPECT_EQ(d.elements.mid(0, 2), QStringList({"videotestsrc", "capsfilter"}));
        EXPECT_FALSE(d.elements.contains("ximagesrc"));
        EXPECT_TRUE(FilterRegistry::missingElements(d).isEmpty());
    }
    EXPECT_EQ(seen, screenFilters.size());
    EXPECT_TRUE(FilterRegistry::instance().refused().filter("videotestsrc").isEmpty());
}

struct WindowCase {
    const char* name;
    bool followsWindows;
    std::uint64_t expectedWindow;
};

// The edges are given swapped (210, 120, 10, 20) and come out as QRect(10, 20, 200, 100). Cursor 0
// turns the pointer off. With hide mode 1, the window reaches the back-end only when it supports
// WindowCapture; otherwise the window is 0 and the region is used.
TEST_F(FakeCapture, BackgroundSourceFollowsThePickedWindowOnlyWhereTheBackendCan) {
    const WindowCase cases[] = {
        {"back-end follows windows", true, 0x4400007},
        {"back-end cannot: the region", false, 0},
    };
    // Rate, bits, left, top, right, bottom, format, bit rate, 1, cursor, 0,
    // window, hide mode.
    const std::int64_t values[13] = {12, 32, 210, 120, 10, 20, 0, 0, 1, 0, 0, 0x4400007, 1};
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake().followsWindows = c.followsWindows;
        FilterPtr f = FilterRegistry::instance().createByClass(CLSID_BackgroundScreenSource);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->query<BackgroundScreenSetup>()->Setup(values), S_OK);
        ASSERT_FALSE(fake().applied.empty());
        const ScreenSourceSettings expected{QRect(10, 20, 200, 100), c.expectedWindow, 12, false};
        EXPECT_PRED2(sameSettings, fake().applied.back(), expected);
    }
}

// Counts the pictures the grabber sees, on the streaming thread.
class Counting : public SampleGrabberCB {
public:
    // Runs on the streaming thread, so count and length are guarded by mutex, and the main thread
    // reads them under the same lock once the graph has stopped.
    HRESULT SampleCB(double, const MediaSample* s) override {
        std::lock_guard lock(mutex);
        ++count;
        length = s ? s->length : 0;
        return S_OK;
    }
    HRESULT BufferCB(double, const std::uint8_t*, long) override { return S_OK; }
    std::mutex mutex;
    int count = 0;
    long length = 0;
};

// The region (100, 60, 164, 108) becomes a 64x48 area. At 10 a second for 1.5 s, about 15 pictures
// are expected, with 3 either way for timing. The fake's caps say BGRx, yet each sample has the
// I420 size: 3072 luma bytes plus two 768-byte chroma planes, 4608 in all.
TEST_F(FakeCapture, ScreenSourcePicturesRunThroughTheChainInI420) {
    QTemporaryDir dir;
    FilterRegistry& registry = FilterRegistry::instance();
    FilterGraph graph;
    FilterPtr screen = registry.createByName(CLSID_VideoInputDeviceCategory, "UScreenCapture");
    FilterPtr grabber = registry.createByName(CLSID_LegacyAmFilterCategory, "SampleGrabber");
    FilterPtr mux = registry.createByName(CLSID_LegacyAmFilterCategory, "AVI Mux");
    FilterPtr sink = registry.createByName(CLSID_LegacyAmFilterCategory, "File writer");
    ASSERT_TRUE(screen && grabber && mux && sink);
    for (const FilterPtr& f : {screen, grabber, mux, sink})
        ASSERT_EQ(graph.AddFilter(f, f->friendlyName()), S_OK);
    auto config = screen->query<ScreenCaptureConfig>();
    ASSERT_EQ(config->SetRegion(100, 60, 164, 108), S_OK);
    ASSERT_EQ(config->SetFrameRate(10), S_OK);
    EXPECT_PRED2(sameSettings, fake().applied.back(),
                 (ScreenSourceSettings{QRect(100, 60, 64, 48), 0, 10, true}));
    // The AVI goes into the temporary directory and is removed along with dir.
    sink->query<FileSinkFilter>()->SetFileName(dir.filePath("fake.avi"));
    ASSERT_EQ(graph.ConnectDirect(screen->findPin("Capture"), grabber->findPin("Input")), S_OK);
    ASSERT_EQ(graph.ConnectDirect(grabber->findPin("Output"), mux->findPin("Input 01")), S_OK);
    ASSERT_EQ(graph.ConnectDirect(mux->findPin("AVI Out"), sink->findPin("Input")), S_OK);
    Counting counting;
    auto grab = grabber->query<SampleGrabber>();
    ASSERT_EQ(grab->SetCallback(&counting, 0), S_OK);
    ASSERT_EQ(graph.Run(), S_OK);
    pump(1500);
    ASSERT_EQ(graph.Stop(), S_OK);
    // The callback is detached before counting, a local, goes away.
    grab->SetCallback(nullptr, 0);
    std::lock_guard lock(counting.mutex);
    EXPECT_NEAR(counting.count, 15, 3);
    EXPECT_EQ(counting.length, 64 * 48 * 3 / 2); // one I420 picture of the region
}

// Width and height from a bitmap file's header.
QSize bitmapSize(const QString& path) {
    // The bitmap file header carries the "BM" signature, with the width at byte 18 and the height
    // at byte 22, both little-endian signed 32-bit. The height's absolute value is taken because a
    // negative height marks top-down rows. A missing or short file gives an empty QSize.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(26);
    if (head.size() < 26 || !head.startsWith("BM"))
        return {};
    auto int32At = [&](int at) {
        return qint32(quint8(head[at]) | quint8(head[at + 1]) << 8 | quint8(head[at + 2]) << 16 |
                      quint32(quint8(head[at + 3])) << 24);
    };
    return QSize(int32At(18), std::abs(int32At(22)));
}

// The area 32x24 at 40, 30 goes to the back-end at 5 a second with the pointer on. About a second
// of running passes at least 2 pictures to the grabber, yet exactly one "Still *.bmp" of the
// area's size must be written. The provider is set before the filter is made and cleared once the
// graph has stopped.
TEST_F(FakeCapture, StillSourceWritesOnePictureOfTheArea) {
    QTemporaryDir dir;
    const QRect area(40, 30, 32, 24);
    setStillPictureProvider([&] { return StillPictureJob{area, dir.path()}; });
    FilterGraph graph;
    FilterPtr still =
        FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory, "ZovOve");
    FilterPtr grabber =
        FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory, "SampleGrabber");
    FilterPtr tee = FilterRegistry::instance().createByName(CLSID_LegacyAmFilterCategory,
                                                            "MainConcept InfTee Filter");
    ASSERT_TRUE(still && grabber && tee);
    EXPECT_PRED2(sameSettings, fake().applied.back(), (ScreenSourceSettings{area, 0, 5, true}));
    for (const FilterPtr& f : {still, grabber, tee})
        ASSERT_EQ(graph.AddFilter(f, f->friendlyName()), S_OK);
    // The pictures the filter passes on (for the snapshot window) end in a
    // tee with nothing behind it.
    ASSERT_EQ(graph.ConnectDirect(still->findPin("Output"), grabber->findPin("Input")), S_OK);
    ASSERT_EQ(graph.ConnectDirect(grabber->findPin("Output"), tee->findPin("Input")), S_OK);
    Counting counting;
    auto grab = grabber->query<SampleGrabber>();
    ASSERT_EQ(grab->SetCallback(&counting, 0), S_OK);
    ASSERT_EQ(graph.Run(), S_OK);
    pump(1000);
    EXPECT_EQ(graph.Stop(), S_OK);
    grab->SetCallback(nullptr, 0);
    setStillPictureProvider(nullptr);
    {
        std::lock_guard lock(counting.mutex);
        EXPECT_GE(counting.count, 2);
    }
    const QStringList pictures = QDir(dir.path()).entryList({"Still *.bmp"}, QDir::Files);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(bitmapSize(dir.filePath(pictures[0])), area.size());
}

} // namespace
