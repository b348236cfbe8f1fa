#pragma once
// Copies of an area of the X screen (MIT-SHM when the server has it, a plain
// image request otherwise) as 32-bit frames, bytes blue, green, red and one
// unused, rows bottom-up: the form the motion search compares.
//
// Uses the connection of the X11Desktop it is given; the same thread rules
// apply.

#include <QRect>
#include <QVector>

#include <cstdint>
#include <memory>

namespace platform {

class X11Desktop;

// Results of a copy, as the motion search reports them.
inline constexpr int kScreenCopyOk = 0;
inline constexpr int kScreenCopyNoContext = 1;  // no display
inline constexpr int kScreenCopyNoImage = 3;    // no image memory
inline constexpr int kScreenCopyFailed = 4;     // the server refused the copy
inline constexpr int kScreenCopyUnreadable = 5; // pixels in a form this code does not read

class ScreenCopy {
public:
    explicit ScreenCopy(X11Desktop& desktop);
    ~ScreenCopy();
    ScreenCopy(const ScreenCopy&) = delete;
    ScreenCopy& operator=(const ScreenCopy&) = delete;

    // Copies `area` (root coordinates, inside the screen) into `bottomUp`,
    // which holds area.width() x area.height() pixels. The parts of the
    // `masked` rectangles inside the area are written as 0.
    int copy(const QRect& area, std::uint32_t* bottomUp, const QVector<QRect>& masked = {});

    // Whether copies go through shared memory.
    bool sharedMemory() const;

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
