/*
 * Checks parseRecordingTime against a table. Empty text means no limit. In the cases shown, only
 * eight-character text with two colons is read as hours, minutes and seconds, and hours above 24
 * are kept as they are.
 */
#include "recorder/panel/timelimit.h"

#include <gtest/gtest.h>

using namespace recorder;

TEST(RecordingTimeBox, ReadsHoursMinutesSeconds) {
    struct Case {
        const char* text;
        RecordingTime::Kind kind;
        int seconds;
    } cases[] = {
        {"", RecordingTime::None, 0},
        {"01:00:00", RecordingTime::Seconds, 3600},
        {"00:01:30", RecordingTime::Seconds, 90},
        {"25:00:00", RecordingTime::Seconds, 90000},
        {"00:00:00", RecordingTime::Seconds, 0},
        {"1:00:000", RecordingTime::Seconds, 3600}, // eight characters, two colons
        {"1:00:00", RecordingTime::Invalid, 0},     // seven characters
        {"001:00:00", RecordingTime::Invalid, 0},
        {"01 00:00", RecordingTime::Invalid, 0},
        {"01:00 00", RecordingTime::Invalid, 0},
        {"01.00.00", RecordingTime::Invalid, 0},
        {"0100:000", RecordingTime::Invalid, 0}, // one colon
        {"-1:00:00", RecordingTime::Invalid, 0}, // no negative limits
    };
    for (const Case& c : cases) {
        // Any failed expectation is tagged with the row's text, so a bad row can be found in the
        // output.
        SCOPED_TRACE(c.text);
        const RecordingTime t = parseRecordingTime(QString::fromLatin1(c.text));
        // Invalid rows expect zero seconds as well as the Invalid kind.
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.seconds, c.seconds);
    }
}
