/*
 * Searches the screen for a moving video by repeated capture passes: each pass copies the search
 * area twice, a gap apart, through the environment, scans the pair, and then reports the found
 * rectangle, tries another pass, or reports no video. SearchShared carries the cancel flag, the
 * last capture code and the found rectangle to other code, and searchShared() hands out one
 * process-wide instance. Every capture, sleep, area lookup and report goes through the
 * environment.
 */
#include "recorder/region/motionsearch.h"

#include "recorder/region/searchstate.h"

#include <algorithm>

namespace recorder {

SearchShared& searchShared() {
    // A function-local static, built on first call with thread-safe initialisation.
    static SearchShared shared;
    return shared;
}

MotionSearch::MotionSearch(MotionSearchEnvironment& env, SearchShared& shared,
                           MotionSearchInputs inputs)
    : env_(env), shared_(shared), in_(inputs) {}

ScreenRect MotionSearch::scaledArea(const ScreenRect& area) const {
    if (!in_.scalingActive)
        return area;
    // Each coordinate is multiplied and truncated; left 1000 with widthScale 1.25 becomes 1250,
    // and an accepted result is divided back below.
    const auto scale = [](int v, float f) { return int(float(float(v) * f)); };
    return {scale(area.left, in_.widthScale), scale(area.top, in_.heightScale),
            scale(area.right, in_.widthScale), scale(area.bottom, in_.heightScale)};
}

bool MotionSearch::capturePass(const ScreenRect& area, ScreenFrame& a, ScreenFrame& b,
                               bool firstPass) {
    const auto copy = [&](ScreenFrame& f) {
        const int code = env_.capture(area, f);
        // Every copy stores its code, so after a failure the failing copy's code is what run()
        // reads.
        shared_.errorBitmap.store(code);
        return code == kCaptureOk;
    };
    if (!copy(a))
        return false;
    // The first pass takes its first copy twice; later passes take an early
    // second copy that the one after the gap replaces.
    if (!(firstPass ? copy(a) : copy(b)))
        return false;
    env_.sleep(kCaptureGapMs);
    return copy(b);
}

void MotionSearch::run() {
    // p counts analysed passes that were not accepted; q counts low-motion passes in a row, which
    // leave p unchanged.
    int p = 0;
    int q = 0;
    analysed_ = 0;
    lowTotal_ = 0;
    const std::atomic<bool>& cancel = shared_.SearchCancel;
    for (;;) {
        // Pass set-up: the area is taken again every pass, so a change of
        // monitor or resolution is followed.
        ScreenRect area = scaledArea(env_.searchArea(in_.monitorSetting));
        if (area.left > area.right)
            std::swap(area.left, area.right);
        if (area.top > area.bottom)
            std::swap(area.top, area.bottom);
        // The per-line tables hold kMaxScanLines lines: taller areas are
        // searched in their top part.
        area.bottom = std::min(area.bottom, area.top + kMaxScanLines);
        const int w = area.width();
        const int h = area.height();

        ScreenFrame a;
        ScreenFrame b;
        if (w == 0 || h == 0) {
            // Nothing to copy from: the same end as a copy that found no image.
            shared_.errorBitmap.store(kCaptureNoImage);
            env_.warn(QStringLiteral("\r\nERROR errorBitmap=%1").arg(kCaptureNoImage));
            env_.report(kNoVideo);
            env_.sleep(1000);
            return;
        }
        // When b fails, a is still holding its buffer and is freed here.
        if (!a.allocate(w, h) || !b.allocate(w, h)) {
            a.release();
            env_.warn(QStringLiteral("Out Of Memory"));
            env_.report(kNoVideo);
            env_.sleep(1000);
            return;
        }
        if (!capturePass(area, a, b, p == 0)) {
            const int code = shared_.errorBitmap.load();
            env_.warn(QStringLiteral("\r\nERROR errorBitmap=%1").arg(code));
            env_.report(kNoVideo);
            env_.sleep(1000);
            return;
        }
        // The scans write only lines that changed, so tables from the last pass must be cleared
        // first.
        tables_.clear();
        // The reverse scan is skipped when the forward scan was cancelled.
        if (forwardScan(a, b, tables_, cancel))
            reverseScan(a, b, tables_, cancel);
        // The buffers are freed before analysis and before any sleep of this pass.
        a.release();
        b.release();
        // Either scan may have stopped early, so a cancel is checked after both.
        if (cancel.load()) {
            env_.trace(QStringLiteral("MotionSearch: cancelled in pass %1").arg(p));
            env_.report(kNoVideo);
            return;
        }

        if (tables_.diff < kLowMotionDiff) {
            ++lowTotal_;
            env_.trace(
                QStringLiteral("MotionSearch: low motion, diff %1, q %2").arg(tables_.diff).arg(q));
            // The fallback rectangle is taken once q low passes in a row reach kFallbackAfterLow,
            // tested before q is counted up.
            if (q == kFallbackAfterLow && in_.fallbackRect.width() != 0 &&
                in_.fallbackRect.height() != 0) {
                shared_.setFoundRect(in_.fallbackRect);
                env_.report(kVideoFound);
                return;
            }
            env_.sleep(kCaptureGapMs);
            if (++q == kMaxLowPasses) {
                env_.report(kNoVideo);
                env_.sleep(2000);
                return;
            }
            continue;
        }

        // A pass with enough motion restarts the run of low passes.
        q = 0;
        ++analysed_;
        const PassEdges e = analysePass(tables_, h);
        // The edges are relative to the area, so the area's left and top move them to screen
        // coordinates.
        ScreenRect found{e.left + area.left, e.top + area.top, e.right + area.left,
                         e.bottomLine + area.top};
        env_.trace(QStringLiteral("MotionSearch: pass %1 diff %2 edges %3,%4,%5,%6 votes %7")
                       .arg(p)
                       .arg(tables_.diff)
                       .arg(found.left)
                       .arg(found.top)
                       .arg(found.right)
                       .arg(found.bottom)
                       .arg(e.rightVotes));
        // acceptPass refuses p 0, so at least two passes are analysed before a video is reported.
        if (acceptPass(e, p)) {
            // Dividing undoes the scaling of scaledArea; zero scales are skipped to avoid a
            // division by zero.
            if (in_.scalingActive && in_.widthScale > 0 && in_.heightScale > 0) {
                found.left = int(float(found.left) / in_.widthScale);
                found.right = int(float(found.right) / in_.widthScale);
                found.top = int(float(found.top) / in_.heightScale);
                found.bottom = int(float(found.bottom) / in_.heightScale);
            }
            shared_.setFoundRect(found);
            env_.report(kVideoFound);
            return;
        }
        if (p == kMaxAnalysedPass) {
            env_.report(kNoVideo);
            return;
        }
        ++p;
    }
}

} // namespace recorder
