// A person's presses of a hot key against the repeats of a held key, in the
// two ways X11 sends them.

#include "platform/desktop/keyrepeat.h"

#include <gtest/gtest.h>

#include <vector>

using platform::KeyRepeatFilter;

namespace {

struct Event {
    bool press;
    std::uint32_t time;
};

TEST(KeyRepeatFilter, CountsOnlyAPersonsPresses) {
    const struct {
        const char* name;
        std::vector<Event> events;
        int presses;
    } cases[] = {
        {"one press", {{true, 100}, {false, 180}}, 1},
        {"two quick presses", {{true, 100}, {false, 160}, {true, 400}, {false, 470}}, 2},
        {"held, repeats as presses",
         {{true, 100}, {true, 760}, {true, 800}, {true, 840}, {false, 900}},
         1},
        {"held, repeats as release and press at one time",
         {{true, 100}, {false, 760}, {true, 760}, {false, 800}, {true, 800}, {false, 950}},
         1},
        {"a release never seen, pressed again later", {{true, 100}, {true, 5000}}, 2},
        {"press right after a release", {{true, 100}, {false, 150}, {true, 151}}, 2},
        {"the server clock wraps", {{true, 0xFFFFFF00u}, {false, 0xFFFFFF40u}, {true, 0x100u}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRepeatFilter filter;
        int presses = 0;
        for (const Event& e : c.events) {
            if (e.press)
                presses += filter.pressed(96, e.time);
            else
                filter.released(96, e.time);
        }
        EXPECT_EQ(presses, c.presses);
    }
}

// Keys are told apart: holding one does not swallow another's press.
TEST(KeyRepeatFilter, EachKeyOnItsOwn) {
    KeyRepeatFilter filter;
    EXPECT_TRUE(filter.pressed(96, 100));
    EXPECT_TRUE(filter.pressed(95, 120));
    EXPECT_FALSE(filter.pressed(96, 700));
}

} // namespace
