// Benchmark of the video search on the running desktop.
//
//   region_search [ROUNDS] [WxH]
//
// 1. One pass over the work area: two screen copies (without the gap between
//    them) plus both scans and the analysis, ROUNDS times with a video
//    playing; prints the median and the slowest.
// 2. The time from the start of motion to the search's 777 result: the search
//    runs on a still screen, then a video of WxH starts playing; ROUNDS times.

#include "platform/capture/x11backend.h"
#include "platform/desktop/x11desktop.h"
#include "recorder/region/motionscan.h"
#include "recorder/region/motionsearch.h"
#include "recorder/region/searchstate.h"
#include "recorder/region/windows/x11searchenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace recorder;

namespace {

// Every pixel changes about thirty times a second.
class Video : public QWidget {
public:
    // A frameless top-level window at `at` whose picture changes only after play(). Each timer
    // tick then fills every pixel with a new random opaque colour and repaints.
    explicit Video(const QRect& at)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
          frame_(at.size(), QImage::Format_RGB32) {
        // paintEvent covers the whole widget with the image, so Qt need not clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(at);
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (int y = 0; y < frame_.height(); ++y) {
                // Format_RGB32 holds each pixel in one 32-bit word, so a row can be written as a
                // uint32 array.
                auto* row = reinterpret_cast<std::uint32_t*>(frame_.scanLine(y));
                for (int x = 0; x < frame_.width(); ++x) {
                    // These are xorshift steps. A nonzero state never turns zero, so the seed must
                    // stay nonzero.
                    s_ ^= s_ << 13;
                    s_ ^= s_ >> 17;
                    s_ ^= s_ << 5;
                    // The low 24 bits give the colour, and the top byte is forced to 0xFF for full
                    // opacity.
                    row[x] = 0xFF000000u | (s_ & 0xFFFFFFu);
                }
            }
            // repaint() paints at once instead of queuing, so each new frame is on screen within
            // the tick.
            repaint();
        });
    }
    // A 33 ms interval gives about 30 frames a second.
    void play() { timer_.start(33); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, frame_); }

private:
    QImage frame_;
    QTimer timer_;
    std::uint32_t s_ = 0x9E3779B9u;
};

// Nothing calls app.exec(), so this loop is what delivers timer ticks, paints and window mapping.
// It handles events for up to 10 ms at a time and sleeps 2 ms between rounds.
void pump(int milliseconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Takes a copy so sorting leaves the caller's data alone. An even count gives the upper middle:
// {1,2,3,4} gives 3. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The desktop search, reporting to this program instead of the panel.
class TimedEnvironment : public X11SearchEnvironment {
public:
    // Masking of this process's own windows is turned off, since the Video under test is one of
    // them.
    TimedEnvironment() : X11SearchEnvironment({}, 1.0f, 1.0f) { setMaskOwnWindows(false); }
    // The search thread writes `result` while main polls it, hence the atomic.
    void report(qint64 code) override { result = code; }
    void warn(const QString& text) override {
        std::fprintf(stderr, "warning: %s\n", qPrintable(text));
    }
    void trace(const QString&) override {}
    std::atomic<qint64> result{0};
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A non-numeric or zero argument still gives one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    int vw = 640;
    int vh = 360;
    // A failed parse keeps 640x360. "800" alone sets only the width.
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &vw, &vh);

    platform::X11Desktop desktop;
    if (!desktop.ok()) {
        std::fprintf(stderr, "region_search: no display\n");
        return 2;
    }
    platform::capture::X11ScreenCopier copy(desktop);
    const ScreenRect area = primaryWorkArea(desktop);
    std::printf("work area %dx%d at %d,%d; shared memory %s\n", area.width(), area.height(),
                area.left, area.top, copy.sharedMemory() ? "yes" : "no");

    // 1. Passes.
    {
        // The video sits at a fixed offset of 200,150 in the work area for all of part 1.
        Video video(QRect(area.left + 200, area.top + 150, vw, vh));
        video.show();
        video.play();
        // Lets the window map and the video start moving before anything is timed.
        pump(800);
        std::vector<double> passes;
        std::vector<double> copies;
        ScreenFrame a;
        ScreenFrame b;
        auto tables = std::make_unique<ScanTables>();
        std::atomic<bool> cancel{false};
        for (int i = 0; i < rounds; ++i) {
            pump(60); // let the video move on
            QElapsedTimer t;
            t.start();
            // Allocation falls inside the pass time `t` but before c0, so the copy time excludes
            // it.
            a.allocate(area.width(), area.height());
            b.allocate(area.width(), area.height());
            const auto c0 = std::chrono::steady_clock::now();
            // Only the first copy gets this process's window frames. The codes are OR'ed, so a
            // failure in either copy ends the run.
            int rc = copy.copy(area.toQRect(), a.pixels.data(),
                               desktop.processWindowFrames(QCoreApplication::applicationPid()));
            rc |= copy.copy(area.toQRect(), b.pixels.data(), {});
            const auto c1 = std::chrono::steady_clock::now();
            if (rc != 0) {
                std::fprintf(stderr, "region_search: copy failed (%d)\n", rc);
                return 1;
            }
            // The tables are reused each round, so they are cleared before the scans fill them.
            tables->clear();
            forwardScan(a, b, *tables, cancel);
            reverseScan(a, b, *tables, cancel);
            analysePass(*tables, area.height());
            a.release();
            b.release();
            passes.push_back(double(t.nsecsElapsed()) / 1e6);
            copies.push_back(std::chrono::duration<double, std::milli>(c1 - c0).count());
        }
        // rounds is at least 1, so passes is never empty here.
        std::printf("pass (two copies + both scans): median %.2f ms, slowest %.2f ms; two "
                    "copies: median %.2f ms (%d rounds)\n",
                    median(passes), *std::max_element(passes.begin(), passes.end()), median(copies),
                    rounds);
    }

    // 2. Detection after the motion starts.
    std::vector<double> detections;
    int found = 0;
    for (int i = 0; i < rounds; ++i) {
        // The position moves each round. For i = 3 the offset is 111,159 from left+100 and top+80.
        Video video(
            QRect(area.left + 100 + (i * 37) % 400, area.top + 80 + (i * 53) % 300, vw, vh));
        video.show();
        // Not playing, so the search first meets a still screen.
        pump(400); // mapped, still
        // A fresh environment each round, so `result` starts at 0.
        TimedEnvironment env;
        SearchShared& shared = searchShared();
        // The previous round left this set to true to stop its search.
        shared.SearchCancel = false;
        // The search runs on its own thread so main can keep pumping events for the Video.
        std::thread search([&env, &shared] {
            MotionSearchInputs in;
            MotionSearch(env, shared, in).run();
        });
        // The wait varies from 600 to 1099 ms. For i = 1 it is 697 ms.
        pump(600 + (i * 97) % 500); // the search sees a still screen for a while
        QElapsedTimer t;
        t.start();
        video.play();
        // Polls about every 5 ms for up to 15 s after play(). Any other reported code also ends
        // the wait, but only kVideoFound counts.
        while (env.result == 0 && t.elapsed() < 15000)
            pump(5);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (env.result == kVideoFound) {
            ++found;
            detections.push_back(ms);
            const ScreenRect r = shared.foundRect();
            const QRect g = video.geometry();
            // Only round 0 prints the found rectangle, next to the video's edges as right = x +
            // width.
            if (i == 0)
                std::printf("found %d,%d,%d,%d for a video at %d,%d,%d,%d\n", r.left, r.top,
                            r.right, r.bottom, g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
        }
        // The thread is joined before `video` and `env` go out of scope at the end of the loop
        // body.
        shared.SearchCancel = true;
        search.join();
    }
    // If nothing was found, median gives 0 and the slowest is guarded.
    std::printf("motion start to 777 (%dx%d): median %.0f ms, slowest %.0f ms, found %d of %d\n",
                vw, vh, median(detections),
                detections.empty() ? 0.0 : *std::max_element(detections.begin(), detections.end()),
                found, rounds);
    // Exits 0 only when every round found the video.
    return found == rounds ? 0 : 1;
}
