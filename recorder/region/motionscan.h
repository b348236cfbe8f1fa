#pragma once
// The comparison of two screen copies taken a quarter second apart: which
// lines changed, where the change starts and ends in each line, and the votes
// that turn those per-line edges into the edges of a moving video.
//
// Plain code on buffers; no display needed. A frame is 32 bits per pixel,
// bytes blue, green, red and one unused, rows bottom-up (row 0 is the bottom
// line of the area). Not thread-safe per object; any number of scans may run
// on different objects at once.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace recorder {

// System metrics the scan uses, with the values a default desktop has.
inline constexpr int SM_CXEDGE = 2;  // pixels taken off the left and right edges
inline constexpr int SM_CYMENU = 19; // top lines that give no right edge
// Lines the per-line tables hold; taller areas are cut to this many lines.
inline constexpr int kMaxScanLines = 3000;

struct ScreenFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height; 0x00RRGGBB, row 0 = bottom line

    // Zeroed W x H pixels; false when the memory could not be had.
    bool allocate(int w, int h) noexcept;
    void release() noexcept;
    std::uint32_t* row(int r) { return pixels.data() + std::size_t(r) * std::size_t(width); }
    const std::uint32_t* row(int r) const {
        return pixels.data() + std::size_t(r) * std::size_t(width);
    }
};

// Hue (degrees, 0..359) and saturation (per cent) of a colour, truncated.
struct HueSaturation {
    int hue = 0;
    int saturation = 0;
};
HueSaturation hueSaturation(int red, int green, int blue);

// What the scans of one pass leave behind.
struct ScanTables {
    std::array<std::int32_t, kMaxScanLines> rowLeft{};   // by line from the bottom
    std::array<std::int32_t, kMaxScanLines> rowRight{};  // by line from the bottom
    std::array<std::int32_t, kMaxScanLines> width{};     // rowRight - rowLeft, 0 = none
    std::array<std::int32_t, kMaxScanLines> rowRight1{}; // by line from the top
    std::array<std::int32_t, kMaxScanLines> votes{};
    int diff = 0;       // changed pixels above the two bottom lines
    int top = 0;        // H - highest changed line, from the top of the area
    int bottomLine = 0; // H - lowest changed line, from the top of the area

    void clear();
};

// Forward scan (bottom line first, left to right): changed-pixel count,
// first change per line, grey right edges, vertical extent. Stops early
// when `cancel` becomes true; returns false then.
bool forwardScan(const ScreenFrame& a, const ScreenFrame& b, ScanTables& t,
                 const std::atomic<bool>& cancel);
// Reverse scan (top line first, right to left): the right edge of the
// change in each line below the top SM_CYMENU + 1 lines.
bool reverseScan(const ScreenFrame& a, const ScreenFrame& b, ScanTables& t,
                 const std::atomic<bool>& cancel);

// The edges one pass gives, relative to the search area.
struct PassEdges {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottomLine = 0;
    int rightVotes = 0;
};
// The vote analysis of the scanned tables (area height `height`).
PassEdges analysePass(ScanTables& t, int height);

// Is a pass with these edges a video? `pass` counts analysed passes from 0;
// the first is never accepted.
bool acceptPass(const PassEdges& e, int pass);

} // namespace recorder
