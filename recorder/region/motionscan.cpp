#include "recorder/region/motionscan.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace recorder {
namespace {

constexpr std::uint32_t kColourBits = 0x00FFFFFF;

inline bool changed(std::uint32_t a, std::uint32_t b) {
    return ((a ^ b) & kColourBits) != 0;
}

// Hue and saturation both 0: no colour to speak of (black, white, greys,
// and near-greys whose hue rounds to 0).
inline bool grey(std::uint32_t pixel) {
    const int r = int((pixel >> 16) & 0xFF);
    const int g = int((pixel >> 8) & 0xFF);
    const int b = int(pixel & 0xFF);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    // Saturation truncates to 0 only when delta * 100 < max; skip the
    // floating point for the common coloured pixel.
    if (max != 0 && (max - min) * 100 >= max)
        return false;
    const HueSaturation hs = hueSaturation(r, g, b);
    return hs.hue == 0 && hs.saturation == 0;
}

} // namespace

bool ScreenFrame::allocate(int w, int h) noexcept {
    release();
    if (w <= 0 || h <= 0)
        return false;
    try {
        pixels.assign(std::size_t(w) * std::size_t(h), 0u);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

void ScreenFrame::release() noexcept {
    std::vector<std::uint32_t>().swap(pixels);
    width = 0;
    height = 0;
}

HueSaturation hueSaturation(int red, int green, int blue) {
    const double r = red;
    const double g = green;
    const double b = blue;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    HueSaturation hs;
    if (max == 0)
        return hs;
    hs.saturation = int(delta / max * 100.0);
    if (delta == 0)
        return hs;
    double hue;
    if (r == max)
        hue = (g - b) / delta * 60.0;
    else if (g == max)
        hue = ((b - r) / delta + 2.0) * 60.0;
    else
        hue = ((r - g) / delta + 4.0) * 60.0;
    int h = int(hue);
    if (h < 0)
        h += 360;
    hs.hue = h;
    return hs;
}

void ScanTables::clear() {
    rowLeft.fill(0);
    rowRight.fill(0);
    width.fill(0);
    rowRight1.fill(0);
    votes.fill(0);
    diff = 0;
    top = 0;
    bottomLine = 0;
}

bool forwardScan(const ScreenFrame& a, const ScreenFrame& b, ScanTables& t,
                 const std::atomic<bool>& cancel) {
    const int w = a.width;
    const int h = std::min(a.height, kMaxScanLines);
    // The two bottom lines of the area never count.
    for (int r = 2; r < h; ++r) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const std::uint32_t* pa = a.row(r);
        const std::uint32_t* pb = b.row(r);
        int c = 0;
        while (c < w && !changed(pa[c], pb[c]))
            ++c;
        if (c == w)
            continue;
        // First change of the line.
        t.rowLeft[r] = c;
        if (t.bottomLine == 0)
            t.bottomLine = h - r;
        t.top = h - r;
        ++t.diff;
        bool armed = c > 0; // a change in column 0 gives no right edge
        for (++c; c < w; ++c) {
            if (changed(pa[c], pb[c])) {
                ++t.diff;
                continue;
            }
            // An unchanged pixel whose follower three places on (same line)
            // is unchanged too, and which is grey in the first copy.
            if (armed && c + 3 < w && !changed(pa[c + 3], pb[c + 3]) && grey(pa[c])) {
                armed = false;
                t.rowRight[r] = c;
                t.width[r] = std::abs(c - t.rowLeft[r]);
            }
        }
    }
    return true;
}

bool reverseScan(const ScreenFrame& a, const ScreenFrame& b, ScanTables& t,
                 const std::atomic<bool>& cancel) {
    const int w = a.width;
    const int h = std::min(a.height, kMaxScanLines);
    for (int line = SM_CYMENU + 1; line < h; ++line) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const int r = h - 1 - line; // buffer row of this line
        const std::uint32_t* pa = a.row(r);
        const std::uint32_t* pb = b.row(r);
        for (int c = w - 1; c >= 0; --c) {
            if (changed(pa[c], pb[c])) {
                t.rowRight1[line] = c + 1; // W - k, k counted from the right end
                break;
            }
        }
    }
    return true;
}

PassEdges analysePass(ScanTables& t, int height) {
    const int h = std::min(height, kMaxScanLines);
    PassEdges e;
    // Values are columns; the counts of each value seen in the lines after
    // the current one are kept as the lines are walked backwards.
    int maxValue = 0;
    for (int i = 0; i < h; ++i)
        maxValue = std::max({maxValue, t.rowLeft[i], t.rowRight1[i]});
    std::vector<int> seen(std::size_t(maxValue) + 1, 0);

    // Left edge: lines with a first change past column 0 and a grey right
    // edge more than 100 pixels on; every later line with the same left
    // column adds a vote. Ties go to the lowest line.
    int bestVote = 0;
    int winner = -1;
    for (int i = h - 1; i >= 0; --i) {
        const int value = t.rowLeft[i];
        if (value == 0)
            continue;
        if (t.width[i] > 100) {
            const int vote = 1 + seen[value];
            t.votes[i] = vote;
            if (vote >= bestVote) {
                bestVote = vote;
                winner = i;
            }
        }
        ++seen[value];
    }
    e.left = (winner >= 0 ? t.rowLeft[winner] : 0) + SM_CXEDGE;

    // Right edge: by line from the top; ties go to the top-most line.
    std::fill(seen.begin(), seen.end(), 0);
    bestVote = 0;
    winner = -1;
    for (int i = h - 1; i >= 0; --i) {
        const int value = t.rowRight1[i];
        if (value == 0)
            continue;
        const int vote = 1 + seen[value];
        if (vote >= bestVote) {
            bestVote = vote;
            winner = i;
        }
        ++seen[value];
    }
    e.right = (winner >= 0 ? t.rowRight1[winner] : 0) - SM_CXEDGE;
    e.rightVotes = winner >= 0 ? bestVote : 0;
    e.top = t.top;
    e.bottomLine = t.bottomLine;
    return e;
}

bool acceptPass(const PassEdges& e, int pass) {
    const int width = std::abs(e.right - e.left);
    const int height = std::abs(e.bottomLine - e.top);
    return pass > 0 && width > 300 && height > 100 && width + 100 >= height && e.rightVotes > 50;
}

} // namespace recorder
