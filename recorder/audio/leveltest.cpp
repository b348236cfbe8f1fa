/*
 * Feeds the level program's readings into the process-wide LevelTest and posts each verdict to the
 * audio test dialog, found by its title.
 */
#include "recorder/audio/leveltest.h"

#include "platform/bus/windowbus.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/trace.h"

namespace recorder::audio {

int LevelTest::start() {
    sumLeft_ = sumRight_ = 0;
    counter_ = 1;
    pending_ = true;
    // Each start gets a new number, so the end of a sound from an earlier test no longer matches
    // in soundEnded().
    return ++test_;
}

LevelVerdict LevelTest::onReadings(int left, int right) {
    int counter = counter_.load();
    // Ten readings set the baseline, and then the counter jumps to 14. Each later reading advances
    // it while the test is pending. With a baseline of 30, a reading of 51 counts as sound; the
    // 76th reading without sound (counter 90) counts as silence. Both verdicts set the counter to
    // 91, so later readings give None until start() runs again.
    if (counter < 11) {
        sumLeft_ += left;
        sumRight_ += right;
        if (++counter == 11) {
            baseLeft_ = sumLeft_ / 10;
            baseRight_ = sumRight_ / 10;
            counter = 14;
        }
        counter_ = counter;
        return LevelVerdict::None;
    }
    if (counter < 14 || counter > 90 || !pending_)
        return LevelVerdict::None;
    ++counter;
    if (left > baseLeft_ + kSoundMargin || right > baseRight_ + kSoundMargin) {
        counter_ = 91;
        return LevelVerdict::Sound;
    }
    if (counter >= 90) {
        counter_ = 91;
        return LevelVerdict::Silence;
    }
    counter_ = counter;
    return LevelVerdict::None;
}

LevelTest& levelTest() {
    static LevelTest test;
    return test;
}

void onLevelUpdate(qint64 wParam, qint64 lParam) {
    // Example: a wParam of 120 gives a left level of 32.
    const int left = int(wParam - kLevelOffset);
    const int right = int(lParam - kLevelOffset);
    DebugTrace(QStringLiteral("update Tarvo %1 %2").arg(left).arg(right));
    const LevelVerdict verdict = levelTest().onReadings(left, right);
    if (verdict == LevelVerdict::None)
        return;
    const QString dialog =
        QString::fromUtf8(titles::kAudioTest.data(), qsizetype(titles::kAudioTest.size()));
    platform::postMessage(dialog, verdict == LevelVerdict::Sound ? kMsgSoundRecorded : kMsgNoSound,
                          left, right);
}

} // namespace recorder::audio
