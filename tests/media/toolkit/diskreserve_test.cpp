// The room kept free on the disk of a recording, by the size of its file
// system: a fixed amount on large ones, an eighth of small ones.
#include "platform/media/diskreserve.h"

#include <gtest/gtest.h>

using platform::media::diskReserveFor;

TEST(DiskReserve, FixedOnLargeFileSystemsAnEighthOfSmallOnes) {
    constexpr qint64 MiB = qint64(1) << 20;
    const struct {
        qint64 total, reserve;
    } cases[] = {
        {0, 0},
        {-1, 0},
        {1536 * 1024, 192 * 1024},
        {1024 * MiB, 128 * MiB},
        {4096 * MiB, 512 * MiB},
        {4300 * MiB, 512 * MiB},
        {qint64(2) << 40, 512 * MiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diskReserveFor(c.total), c.reserve) << c.total;
}
