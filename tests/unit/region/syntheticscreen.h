#pragma once
// A synthetic screen for the search tests: a still grey desktop with areas
// whose pixels change at every copy, written into bottom-up frames.

#include "recorder/core/screenrect.h"
#include "recorder/region/motionscan.h"

#include <QVector>

#include <cstdint>

namespace regiontest {

struct SyntheticScreen {
    int width = 1920;
    int height = 1080;
    std::uint32_t background = 0x303030;  // grey
    QVector<recorder::ScreenRect> moving; // screen coordinates, top-down
    std::uint32_t seed = 1;

    // Paints the part `area` of the screen into `frame` (sized to it); every
    // call gives the moving areas new colours.
    void paint(const recorder::ScreenRect& area, recorder::ScreenFrame& frame) {
        ++seed;
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint32_t* row = frame.row(area.bottom - 1 - y);
            for (int x = area.left; x < area.right; ++x) {
                std::uint32_t pixel = background;
                for (const recorder::ScreenRect& m : moving)
                    if (x >= m.left && x < m.right && y >= m.top && y < m.bottom)
                        pixel = noise(x, y);
                row[x - area.left] = pixel;
            }
        }
    }

    // A colourful value that differs between calls of paint().
    std::uint32_t noise(int x, int y) const {
        std::uint32_t v =
            std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ seed * 83492791u;
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        return (v & 0x00FFFFFF) | 0x00800000; // never grey: red at least 128
    }
};

// Two copies of the whole screen, the moving areas changed between them.
inline void framePair(SyntheticScreen& screen, recorder::ScreenFrame& a, recorder::ScreenFrame& b) {
    const recorder::ScreenRect all{0, 0, screen.width, screen.height};
    a.allocate(screen.width, screen.height);
    b.allocate(screen.width, screen.height);
    screen.paint(all, a);
    screen.paint(all, b);
}

} // namespace regiontest
