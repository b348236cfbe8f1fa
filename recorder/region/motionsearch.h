#pragma once
// MotionSearch: the worker that looks for a playing video on the screen.
// Pass after pass it copies the search area twice, a quarter second apart,
// scans the two copies and reports through a callback: kVideoFound with the
// rectangle in SearchShared, or kNoVideo (no motion, cancelled, an error).
//
// The screen, the waits, the warning box and the report are reached through
// MotionSearchEnvironment, so the whole search runs on synthetic frames in
// tests. run() blocks; start it on a thread of its own. One run per object.

#include "recorder/core/screenrect.h"
#include "recorder/region/motionscan.h"

#include <QString>

#include <atomic>
#include <functional>

namespace recorder {

struct SearchShared;

class MotionSearchEnvironment {
public:
    virtual ~MotionSearchEnvironment() = default;
    // Pass set-up: the area to search in logical pixels (the work area of the
    // monitor chosen by `monitorSetting`, re-read every pass).
    virtual ScreenRect searchArea(int monitorSetting) = 0;
    // Copies `area` (device pixels) into `frame`, which has its size;
    // returns a screen-copy result code (kCaptureOk ...).
    virtual int capture(const ScreenRect& area, ScreenFrame& frame) = 0;
    virtual void sleep(int milliseconds) = 0;
    virtual void warn(const QString& text) = 0; // the program's warning box
    virtual void report(qint64 code) = 0;       // posts "Clonvy message"
    virtual void trace(const QString& line) { (void)line; }
};

// What the search is given when it starts.
struct MotionSearchInputs {
    int monitorSetting = 1;  // `Monitor`
    ScreenRect fallbackRect; // the video window found inside the picked window
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    bool scalingActive = false;
};

// Limits of one search.
inline constexpr int kCaptureGapMs = 250;    // between the two copies of a pass
inline constexpr int kLowMotionDiff = 50;    // fewer changed pixels: low motion
inline constexpr int kFallbackAfterLow = 3;  // low passes before the fallback is taken
inline constexpr int kMaxLowPasses = 20;     // low passes in a row that end the search
inline constexpr int kMaxAnalysedPass = 100; // last analysed pass number

class MotionSearch {
public:
    MotionSearch(MotionSearchEnvironment& env, SearchShared& shared, MotionSearchInputs inputs);
    void run();

    // How the last run went (for diagnostics and tests).
    int analysedPasses() const { return analysed_; }
    int lowMotionPasses() const { return lowTotal_; }

private:
    bool capturePass(const ScreenRect& area, ScreenFrame& a, ScreenFrame& b, bool firstPass);
    ScreenRect scaledArea(const ScreenRect& area) const;

    MotionSearchEnvironment& env_;
    SearchShared& shared_;
    MotionSearchInputs in_;
    ScanTables tables_;
    int analysed_ = 0;
    int lowTotal_ = 0;
};

} // namespace recorder
